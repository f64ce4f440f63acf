#pragma once

#include <optional>

#include "network/uRede.h"

/// @brief An inventory that lists the one cable adapter "Ethernet 2", interface index 12,
/// which takes its address from DHCP; no route, no counters.
class TInventarioFixo final : public IInventarioAdaptadores
{
public:
    TListaAdaptadores Ler() override
    {
        TAdaptador cabo;
        cabo.Nome = QStringLiteral("Ethernet 2");
        cabo.Guid = QStringLiteral("{4D36E972-E325-11CE-BFC1-08002BE10318}");
        cabo.IfIndex = 12;
        cabo.Conectado = true;
        cabo.DhcpHabilitado = true;
        cabo.IPs = {QStringLiteral("192.168.0.77")};
        cabo.Prefixo = 24;
        cabo.Gateway = QStringLiteral("192.168.0.1");
        return {cabo};
    }
    std::optional<uint32_t> InterfaceDaRota(const QString&) override { return std::nullopt; }
    TEstatisticasPlaca Estatisticas(uint32_t) override { return {}; }
};
