#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <optional>

#include <QString>

#include "network/uRede.h"

/// Whether an adapter of interface type ATipo is listed: Ethernet, PPP, Wi-Fi and mobile
/// broadband always; loopback and tunnels never; any other (virtual) type only when it
/// carries an IPv4 default gateway, as the one adapter of a container or virtual machine.
bool AdaptadorListado(uint32_t ATipo, bool ATemGateway);

/// An adapter from one record of GetAdaptersAddresses; ADnsManual says whether the
/// adapter's DNS servers are fixed by hand.
TAdaptador MontarAdaptador(const IP_ADAPTER_ADDRESSES& ARegistro, bool ADnsManual);

/// Whether the DNS servers of the adapter AGuid are fixed by hand: the NameServer value of
/// its TCP/IP key in the registry holds something besides blanks.
bool DnsManualNoRegistro(const QString& AGuid);

/// @brief The adapters as Windows reports them: IP Helper's GetAdaptersAddresses, the best
/// interface towards an address (nothing is sent) and the 64-bit counters of GetIfEntry2.
/// Reading never waits on the network.
class TInventarioWindows final : public IInventarioAdaptadores
{
public:
    TListaAdaptadores Ler() override;
    std::optional<uint32_t> InterfaceDaRota(const QString& ADestino) override;
    TEstatisticasPlaca Estatisticas(uint32_t AIfIndex) override;
};
