#pragma once

#include <cstdint>

#include <sys/socket.h>

#include "probes/uNetTools.h"

/// The ways an echo or a hop probe can be sent, from the preferred one down.
enum TMeioEco
{
    meAutomatico,   // the first that this process may use
    meSocketPing,   // ICMP datagram socket (net.ipv4.ping_group_range)
    meSocketBruto,  // raw socket (CAP_NET_RAW)
    meDatagramaUdp, // a UDP datagram with a limited TTL: hop probes only, never an echo
    meComandoPing   // the system's ping command
};

/// One echo's outcome, with the round trip to the microsecond (the record keeps whole ms).
struct TEcoMedido
{
    TResultadoPing Resultado;
    double TempoMs = -1; // -1 when nothing answered or the time of the answer is not known
    TMeioEco Meio = meAutomatico; // the way the request went; meAutomatico when none could
};

/// One echo request to ADestino (an IPv4 or IPv6 socket address) with the 32-byte payload,
/// the TTL (hop limit) and a time-out in ms. A router that drops the request for its TTL is
/// reported with status 11013 and its own address; no answer within the time-out gives 11010.
TEcoMedido Ecoar(const sockaddr* ADestino, socklen_t ATamanho, uint32_t ATempoLimite, uint8_t ATtl,
                 TMeioEco AMeio = meAutomatico);

/// One hop probe to ADestino whose TTL (hop limit) runs out after ATtl routers, reported as
/// Ecoar reports: status 11013 with the router's address, success when the target itself
/// answered. An echo where ICMP sockets are allowed, else a UDP datagram (which needs no
/// privilege), and the system's ping command only when neither can be sent; the command
/// does not tell when a router answered, so that time is reported as not known.
TEcoMedido Saltar(const sockaddr* ADestino, socklen_t ATamanho, uint32_t ATempoLimite, uint8_t ATtl,
                  TMeioEco AMeio = meAutomatico);
