#pragma once

#include <cstdint>

#include <sys/socket.h>

#include "probes/uNetTools.h"

/// One echo's outcome, with the round trip to the microsecond (the record keeps whole ms).
struct TEcoMedido
{
    TResultadoPing Resultado;
    double TempoMs = -1; // -1 when nothing answered
};

/// The ways an echo can be sent, from the preferred one down.
enum TMeioEco
{
    meAutomatico, // the first that this process may use
    meSocketPing, // ICMP datagram socket (net.ipv4.ping_group_range)
    meSocketBruto, // raw socket (CAP_NET_RAW)
    meComandoPing  // the system's ping command
};

/// One echo request to ADestino (an IPv4 or IPv6 socket address) with the 32-byte payload,
/// the TTL (hop limit) and a time-out in ms. A router that drops the request for its TTL is
/// reported with status 11013 and its own address; no answer within the time-out gives 11010.
TEcoMedido Ecoar(const sockaddr* ADestino, socklen_t ATamanho, uint32_t ATempoLimite, uint8_t ATtl,
                 TMeioEco AMeio = meAutomatico);
