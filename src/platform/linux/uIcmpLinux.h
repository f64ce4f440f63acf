#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

// ICMP and ICMPv6 echo messages: building the request and reading what comes back,
// whether from a socket or from the system's ping command.

inline constexpr int TamanhoCargaEco = 32;
inline constexpr char ByteCargaEco = 'a';

// Status values of an echo that did not reach its target.
inline constexpr uint32_t StatusRedeInalcancavel = 11002;
inline constexpr uint32_t StatusHostInalcancavel = 11003;
inline constexpr uint32_t StatusProtocoloInalcancavel = 11004;
inline constexpr uint32_t StatusPortaInalcancavel = 11005;

/// An echo request: the 8-byte header and 32 bytes of "a". The IPv4 checksum is filled in;
/// the kernel fills ICMPv6's, which covers a pseudo-header only it knows.
QByteArray MontarEcoIcmp(bool AIPv6, uint16_t AIdentificador, uint16_t ASequencia);

/// The Internet checksum (RFC 1071) of the bytes.
uint16_t SomaVerificacao(const QByteArray& ABytes);

enum TTipoRespostaIcmp
{
    riAlheia,      // not an answer to this request
    riEco,         // the echo reply
    riTtlExpirou,  // a router dropped the request: its TTL ran out
    riInalcancavel // a router (or the own host) reports the target unreachable
};

/// What one received ICMP message means for the request it may answer.
struct TRespostaIcmp
{
    TTipoRespostaIcmp Tipo = riAlheia;
    uint8_t Codigo = 0;
};

/// Reads one received message. AComCabecalhoIP: raw IPv4 sockets deliver the IP header
/// first. AConferirIdentificador: false on ping sockets, where the kernel chooses the
/// identifier (and already routes only this socket's replies to it). An error message
/// counts only when the request it quotes is this one.
TRespostaIcmp LerRespostaIcmp(const QByteArray& APacote, bool AIPv6, bool AComCabecalhoIP, uint16_t AIdentificador,
                              uint16_t ASequencia, bool AConferirIdentificador);

/// The ICMP type of an error in a socket's error queue, as a reply kind.
TTipoRespostaIcmp TipoDoErroIcmp(bool AIPv6, uint8_t ATipo);

/// The ICMP error that a UDP datagram sent with a limited TTL drew, as a reply kind: the TTL
/// ran out at a router, or "port unreachable" (the target itself answered: nobody listens on
/// the probe's port), or another unreachable report.
TTipoRespostaIcmp TipoDoErroUdp(bool AIPv6, uint8_t ATipo, uint8_t ACodigo);

/// The status that an unreachable report carries (11002 to 11005).
uint32_t StatusInalcancavel(bool AIPv6, uint8_t ACodigo);

/// One line of the system ping command's output, read.
struct TLinhaPing
{
    TTipoRespostaIcmp Tipo = riAlheia;
    uint32_t Status = 0;
    QString Endereco;
    std::optional<double> TempoMs; // only echo replies carry one
};

/// The first line of iputils ping output (with -n) that answers the request.
TLinhaPing LerSaidaPing(const QByteArray& ASaida);
