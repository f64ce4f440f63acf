#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <QString>

#include "network/uRede.h"
#include "platform/linux/uArquivosRedeLinux.h"
#include "platform/linux/uNetlink.h"

class TServicosRedeLinux;
struct TInformacaoServicos;

/// What sysfs and udev tell about an interface; it does not change while the interface exists.
struct TPerfilInterface
{
    bool SemFio = false;     // IEEE 802.11 (phy80211, wireless, DEVTYPE=wlan)
    bool BandaLarga = false; // mobile broadband (DEVTYPE=wwan)
    bool Fisica = false;     // backed by a hardware device
    QString Descricao;       // udev model, else the driver's name
};

/// The IPv4 default route of one interface (the lowest metric when there are several).
struct TRotaPadrao
{
    QString Gateway;
    uint8_t Protocolo = 0;
    uint32_t Metrica = 0;
};

/// The interface type number an adapter is listed with, or none when it is not listed:
/// loopback and tunnels never are; virtual links (veth, bridges, containers) only when
/// AVirtualAceito: they carry the IPv4 default route, or the system has no physical adapter.
std::optional<uint32_t> TipoDoAdaptador(const TLinkNetlink& ALink, const TPerfilInterface& APerfil, bool AVirtualAceito);

/// The IPv4 default routes of the main table by output interface.
std::map<int, TRotaPadrao> RotasPadrao(const std::vector<TRotaNetlink>& ARotas);

/// An adapter's fields that netlink and sysfs give (no DNS, no DHCP server): the name is
/// the interface's, and the address is taken as DHCP when it has a finite lifetime or the
/// default route was installed by a DHCP client.
TAdaptador MontarAdaptador(const TLinkNetlink& ALink, uint32_t ATipo, const TPerfilInterface& APerfil,
                           const std::vector<TEnderecoNetlink>& AEnderecos, const TRotaPadrao* ARota);

/// @brief The adapters as Linux reports them: rtnetlink dumps of links, addresses and routes,
/// sysfs and ethtool for the hardware, and the DHCP and resolver state from NetworkManager,
/// systemd-resolved, the DHCP clients' leases and resolv.conf. Reading never waits on the
/// network; what comes over the system bus is gathered on a thread of its own.
class TInventarioLinux final : public IInventarioAdaptadores
{
public:
    TInventarioLinux();
    ~TInventarioLinux() override;

    TListaAdaptadores Ler() override;
    std::optional<uint32_t> InterfaceDaRota(const QString& ADestino) override;
    TEstatisticasPlaca Estatisticas(uint32_t AIfIndex) override;

private:
    TPerfilInterface Perfil(uint64_t ANamespace, const TLinkNetlink& ALink);
    void Completar(TListaAdaptadores& AAdaptadores, const TInformacaoServicos* AServicos);
    std::optional<TConcessaoDhcp> Concessao(const TAdaptador& AAdaptador);
    QStringList DnsDoSistema();
    // The lease files of root's running dhclient processes, in root's own folders; looked
    // for again after a while, or at once for an interface address (AEndereco) not asked
    // about before.
    QStringList ArquivosDoDhclient(const QString& AEndereco);

    std::mutex FTrava;
    // By network namespace and interface index, with the name the interface had.
    std::map<std::pair<uint64_t, int>, std::pair<QString, TPerfilInterface>> FPerfis;
    TArquivosObservados FArquivos;
    QStringList FArquivosDhclient;
    QStringList FEnderecosProcurados;
    int64_t FProcurouDhclientEm = 0;
    std::unique_ptr<TServicosRedeLinux> FServicos;
};
