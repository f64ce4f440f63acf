#pragma once

#include "probes/uNetTools.h"

/// @brief The probes on Linux, all usable without privileges: ICMP through ping sockets
/// (raw sockets or the system's ping when those are not allowed; for hops, a UDP datagram
/// before the system's ping), neighbours through the
/// kernel's table, DNS over plain UDP sockets, the resolver through res_nquery and
/// getaddrinfo, and the connectivity check over HTTP. Every call blocks at most for its
/// time-out and reports failure in its result.
class TSondasLinux final : public ISondas
{
public:
    TResultadoPing EcoIPv4(const QString& AIP, uint32_t ATempoLimite, uint8_t ATtl) override;
    TResultadoPing EcoIPv6(const TEnderecoIP& AEndereco, uint32_t ATempoLimite, uint8_t ATtl) override;
    TResultadoPing SaltoIPv4(const QString& AIP, uint32_t ATempoLimite, uint8_t ATtl) override;
    TResultadoPing SaltoIPv6(const TEnderecoIP& AEndereco, uint32_t ATempoLimite, uint8_t ATtl) override;
    TEnderecoIP Resolver(const QString& AHost, TFamiliaIP AFamilia) override;
    QString NomeDoEndereco(const TEnderecoIP& AEndereco) override;
    QString ObterMAC(const QString& AIP) override;
    void ObterMACs(const QStringList& AIPs, const std::function<void(const QString& AIP, const QString& AMAC)>& AoResponder,
                   const std::function<bool()>& ACancelado) override;
    TResultadoTempo ConsultarDns(const QString& AServidor, const QString& AHost, int ATempoLimite) override;
    TResultadoTempo ResolverNome(const QString& AHost) override;
    TResultadoTempo TestarHttp() override;
};
