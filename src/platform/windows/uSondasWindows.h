#pragma once

#include <QString>
#include <QStringList>

#include "probes/uNetTools.h"

/// @brief The probes on Windows: ICMP echoes through IP Helper's ICMP handles, neighbours
/// through SendARP, DNS queries over a Winsock UDP socket, the system's DNS API without its
/// cache, getaddrinfo and getnameinfo, and the connectivity check over HTTP. Every call
/// blocks at most for its time-out and reports failure in its result.
class TSondasWindows final : public ISondas
{
public:
    TSondasWindows();

    TResultadoPing EcoIPv4(const QString& AIP, uint32_t ATempoLimite, uint8_t ATtl) override;
    TResultadoPing EcoIPv6(const TEnderecoIP& AEndereco, uint32_t ATempoLimite, uint8_t ATtl) override;
    TEnderecoIP Resolver(const QString& AHost, TFamiliaIP AFamilia) override;
    QString NomeDoEndereco(const TEnderecoIP& AEndereco) override;
    QString ObterMAC(const QString& AIP) override;
    void ObterMACs(const QStringList& AIPs, const std::function<void(const QString& AIP, const QString& AMAC)>& AoResponder,
                   const std::function<bool()>& ACancelado) override;
    TResultadoTempo ConsultarDns(const QString& AServidor, const QString& AHost, int ATempoLimite) override;
    TResultadoTempo ResolverNome(const QString& AHost) override;
    TResultadoTempo TestarHttp() override;
};
