/*
 * Unit tests for the ICMP helpers: building echo requests, computing the Internet checksum,
 * classifying received packets, mapping error type and code pairs to response kinds and statuses,
 * and parsing text printed by the ping command. Helpers in the anonymous namespace build ICMP
 * headers, IPv4 headers and quoted error messages byte by byte, so each test controls every field
 * it checks. The table-driven tests loop over their cases and attach each case's description or
 * input to the expectation, so a failure names the case that broke. No state is shared between
 * tests.
 */
#include <gtest/gtest.h>

#include "platform/linux/uIcmpLinux.h"
#include "probes/uNetTools.h"

// Echo requests as they leave, and every kind of message that may come back.

namespace
{
// The table cases build replies and quoted requests with these two values and pass the same values
// to LerRespostaIcmp, so a match or mismatch is decided against them.
constexpr uint16_t Identificador = 0x1234;
constexpr uint16_t Sequencia = 0xBEEF;

// Builds an 8-byte ICMP header with type, code, checksum left at zero in bytes 2-3, and identifier
// and sequence in big-endian order. For example, 0x1234 puts 0x12 in byte 4 and 0x34 in byte 5.
QByteArray Cabecalho(uint8_t ATipo, uint8_t ACodigo, uint16_t AIdentificador = 0, uint16_t ASequencia = 0)
{
    QByteArray cabecalho(8, '\0');
    cabecalho[0] = static_cast<char>(ATipo);
    cabecalho[1] = static_cast<char>(ACodigo);
    // The cast to char keeps only the low byte, so shifting by 8 first yields the high byte.
    cabecalho[4] = static_cast<char>(AIdentificador >> 8);
    cabecalho[5] = static_cast<char>(AIdentificador);
    cabecalho[6] = static_cast<char>(ASequencia >> 8);
    cabecalho[7] = static_cast<char>(ASequencia);
    return cabecalho;
}

// A minimal IPv4 header of AComprimento 32-bit words (5 without options).
QByteArray CabecalhoIPv4(int APalavras = 5)
{
    // The length is words times 4: 5 words gives 20 bytes, and 6 gives 24 with one zeroed option
    // word.
    QByteArray cabecalho(APalavras * 4, '\0');
    // Version 4 goes in the high nibble and the header length in words in the low nibble, giving
    // 0x45 for 5 words. The "cabeçalho IP com opções" case expects the reader to skip exactly this
    // many words.
    cabecalho[0] = static_cast<char>(0x40 | APalavras);
    cabecalho[9] = 1; // ICMP
    return cabecalho;
}

// The expected echo payload: 32 bytes of 'a'. A reply whose payload differs is classified as
// riAlheia ("carga alterada").
QByteArray Carga()
{
    return QByteArray(32, 'a');
}

// An error message that quotes the original request (its IP header and first 8 bytes).
QByteArray Erro(bool AIPv6, uint8_t ATipo, uint8_t ACodigo, const QByteArray& ACitado)
{
    // The quoted IPv6 header is a fixed 40 zero bytes, and the IPv4 one is the 20-byte minimal
    // header.
    const QByteArray ipCitado = AIPv6 ? QByteArray(40, '\0') : CabecalhoIPv4();
    // The outer header's identifier and sequence stay zero, so a match can only come from the
    // quoted request that follows.
    return Cabecalho(ATipo, ACodigo) + ipCitado + ACitado;
}
} // namespace

TEST(Icmp, PedidoIPv4ComSomaDeVerificacaoValida)
{
    const QByteArray pedido = MontarEcoIcmp(false, Identificador, Sequencia);

    // 8 bytes of header plus the 32-byte payload give 40.
    ASSERT_EQ(pedido.size(), 40);
    EXPECT_EQ(static_cast<uint8_t>(pedido[0]), 8);
    // Identifier and sequence appear big-endian at bytes 4-7.
    EXPECT_EQ(pedido.mid(4, 4), QByteArray::fromHex("1234beef"));
    EXPECT_EQ(pedido.mid(8), Carga());
    // A message with its checksum in place sums to zero.
    EXPECT_EQ(SomaVerificacao(pedido), 0);
}

TEST(Icmp, PedidoIPv6DeixaASomaAoKernel)
{
    // For IPv6 the type is 128 and the checksum bytes 2-3 stay zero.
    const QByteArray pedido = MontarEcoIcmp(true, Identificador, Sequencia);

    ASSERT_EQ(pedido.size(), 40);
    EXPECT_EQ(static_cast<uint8_t>(pedido[0]), 128);
    EXPECT_EQ(pedido.mid(2, 2), QByteArray(2, '\0'));
}

TEST(Icmp, SomaDeVerificacaoDaRfc1071)
{
    // The worked example of RFC 1071: the sum is 0xDDF2, so the checksum is its complement.
    EXPECT_EQ(SomaVerificacao(QByteArray::fromHex("0001f203f4f5f6f7")), static_cast<uint16_t>(~0xDDF2));
    // An odd length is padded with a zero byte.
    EXPECT_EQ(SomaVerificacao(QByteArray::fromHex("01")), static_cast<uint16_t>(~0x0100));
}

// Each case gives a packet, its family, whether it starts with an IP header (ComIP) and whether
// the identifier must match (ConferirId). With ConferirId false, a reply carrying another
// identifier is still riEco, as when the ping socket rewrites it. On a raw socket, where both
// flags are true, the same reply is riAlheia.
TEST(Icmp, RespostasLidas)
{
    // Requests as they are quoted inside error messages, with identifier and sequence set.
    const QByteArray pedidoV4 = Cabecalho(8, 0, Identificador, Sequencia);
    const QByteArray pedidoV6 = Cabecalho(128, 0, Identificador, Sequencia);
    // A matching IPv4 echo reply: type 0, same identifier, sequence and payload.
    const QByteArray respostaV4 = Cabecalho(0, 0, Identificador, Sequencia) + Carga();
    struct TCaso
    {
        const char* Descricao;
        QByteArray Pacote;
        bool IPv6;
        bool ComIP;
        bool ConferirId;
        TTipoRespostaIcmp Tipo;
        uint8_t Codigo;
    };
    // Edge cases: our own type-8 request looped back is not a reply. An error quoting fewer than 8
    // bytes is riAlheia. A redirect (type 5) is riAlheia. A 12-byte IP header cut short is
    // riAlheia. For IPv6, type 3 counts as hop limit exceeded and type 1 as unreachable, with its
    // code carried through. An IPv4 reply (type 0) read as IPv6 is riAlheia.
    const TCaso casos[] = {
        {"resposta do socket de ping", respostaV4, false, false, false, riEco, 0},
        {"o socket de ping troca o identificador", Cabecalho(0, 0, 0x9999, Sequencia) + Carga(), false, false, false, riEco, 0},
        {"socket bruto: identificador de outro processo", Cabecalho(0, 0, 0x9999, Sequencia) + Carga(), false, true, true, riAlheia, 0},
        {"socket bruto com cabeçalho IP", CabecalhoIPv4() + respostaV4, false, true, true, riEco, 0},
        {"cabeçalho IP com opções", CabecalhoIPv4(6) + respostaV4, false, true, true, riEco, 0},
        {"outra sequência", Cabecalho(0, 0, Identificador, 1) + Carga(), false, false, false, riAlheia, 0},
        {"carga alterada", Cabecalho(0, 0, Identificador, Sequencia) + QByteArray(32, 'b'), false, false, false, riAlheia, 0},
        {"nosso próprio pedido (loopback em socket bruto)", CabecalhoIPv4() + pedidoV4 + Carga(), false, true, true, riAlheia, 0},
        {"TTL expirou citando este pedido", Erro(false, 11, 0, pedidoV4), false, false, true, riTtlExpirou, 0},
        {"TTL expirou citando outro pedido", Erro(false, 11, 0, Cabecalho(8, 0, Identificador, 7)), false, false, true, riAlheia, 0},
        {"host inalcançável", CabecalhoIPv4() + Erro(false, 3, 1, pedidoV4), false, true, true, riInalcancavel, 1},
        {"erro citando menos de 8 bytes", Erro(false, 11, 0, pedidoV4.left(6)), false, false, true, riAlheia, 0},
        {"redirecionamento não é resposta", Erro(false, 5, 1, pedidoV4), false, false, true, riAlheia, 0},
        {"vazio", QByteArray(), false, false, false, riAlheia, 0},
        {"cabeçalho IP truncado", CabecalhoIPv4().left(12), false, true, true, riAlheia, 0},
        {"resposta IPv6", Cabecalho(129, 0, Identificador, Sequencia) + Carga(), true, false, true, riEco, 0},
        {"limite de saltos IPv6", Erro(true, 3, 0, pedidoV6), true, false, true, riTtlExpirou, 0},
        {"IPv6 inalcançável", Erro(true, 1, 3, pedidoV6), true, false, true, riInalcancavel, 3},
        {"pedido IPv4 lido como IPv6", respostaV4, true, false, true, riAlheia, 0},
    };
    for (const TCaso& caso : casos)
    {
        // Codigo is expected to be 0 except for the unreachable cases, where it carries the ICMP
        // code of the error.
        const TRespostaIcmp resposta = LerRespostaIcmp(caso.Pacote, caso.IPv6, caso.ComIP, Identificador, Sequencia, caso.ConferirId);
        EXPECT_EQ(resposta.Tipo, caso.Tipo) << caso.Descricao;
        EXPECT_EQ(resposta.Codigo, caso.Codigo) << caso.Descricao;
    }
}

// Unreachable codes map differently per family. IPv4 code 13 falls to host unreachable. IPv6 code
// 3 maps to host and code 4 to port. IPv4 type 11 and IPv6 type 3 are TTL expiry, IPv4 type 3 and
// IPv6 type 1 are unreachable, and other types such as 0 are riAlheia.
TEST(Icmp, StatusDasFalhasDeEntrega)
{
    EXPECT_EQ(StatusInalcancavel(false, 0), StatusRedeInalcancavel);
    EXPECT_EQ(StatusInalcancavel(false, 1), StatusHostInalcancavel);
    EXPECT_EQ(StatusInalcancavel(false, 2), StatusProtocoloInalcancavel);
    EXPECT_EQ(StatusInalcancavel(false, 3), StatusPortaInalcancavel);
    EXPECT_EQ(StatusInalcancavel(false, 13), StatusHostInalcancavel);
    EXPECT_EQ(StatusInalcancavel(true, 0), StatusRedeInalcancavel);
    EXPECT_EQ(StatusInalcancavel(true, 3), StatusHostInalcancavel);
    EXPECT_EQ(StatusInalcancavel(true, 4), StatusPortaInalcancavel);
    EXPECT_EQ(TipoDoErroIcmp(false, 11), riTtlExpirou);
    EXPECT_EQ(TipoDoErroIcmp(true, 3), riTtlExpirou);
    EXPECT_EQ(TipoDoErroIcmp(false, 3), riInalcancavel);
    EXPECT_EQ(TipoDoErroIcmp(true, 1), riInalcancavel);
    EXPECT_EQ(TipoDoErroIcmp(false, 0), riAlheia);
}

// For a UDP probe, port unreachable means the datagram reached the target itself, so it counts as
// riEco. The port code is 3 for IPv4 and 4 for IPv6, which is why IPv6 code 3 stays
// riInalcancavel. Both time-exceeded codes, 0 and 1, count as TTL expiry.
TEST(Icmp, ErrosQueUmDatagramaUdpTrazDeVolta)
{
    struct TCaso
    {
        const char* Descricao;
        bool IPv6;
        uint8_t Tipo;
        uint8_t Codigo;
        TTipoRespostaIcmp Esperado;
    };
    const TCaso casos[] = {
        {"TTL expirou num roteador", false, 11, 0, riTtlExpirou},
        {"remontagem expirou também é tempo excedido", false, 11, 1, riTtlExpirou},
        {"porta inalcançável: o próprio alvo respondeu", false, 3, 3, riEco},
        {"host inalcançável", false, 3, 1, riInalcancavel},
        {"rede inalcançável", false, 3, 0, riInalcancavel},
        {"proibido pelo administrador", false, 3, 13, riInalcancavel},
        {"redirecionamento não é resposta", false, 5, 1, riAlheia},
        {"IPv6: limite de saltos", true, 3, 0, riTtlExpirou},
        {"IPv6: porta inalcançável", true, 1, 4, riEco},
        {"IPv6: endereço inalcançável", true, 1, 3, riInalcancavel},
        {"IPv6: código 3 do IPv4 não é porta", true, 1, 3, riInalcancavel},
        {"IPv6: pacote grande demais não é resposta", true, 2, 0, riAlheia},
    };
    for (const TCaso& caso : casos)
        EXPECT_EQ(TipoDoErroUdp(caso.IPv6, caso.Tipo, caso.Codigo), caso.Esperado) << caso.Descricao;
}

// A "bytes from" line yields riEco with the address and the time in ms. A "From" line yields the
// error kind and status from its message text, and the address keeps any zone suffix such as
// %eth0. Output with only statistics, a redirect, or an empty string yields riAlheia with an empty
// address and no time.
TEST(Icmp, SaidaDoComandoPing)
{
    struct TCaso
    {
        const char* Saida;
        TTipoRespostaIcmp Tipo;
        uint32_t Status;
        const char* Endereco;
        double Tempo; // < 0: none
    };
    const TCaso casos[] = {
        {"PING 10.0.0.1 (10.0.0.1) 32(60) bytes of data.\n40 bytes from 10.0.0.1: icmp_seq=1 ttl=64 time=0.076 ms\n", riEco, 0,
         "10.0.0.1", 0.076},
        {"PING ::1(::1) 32 data bytes\n40 bytes from ::1: icmp_seq=1 ttl=64 time=12.5 ms\n", riEco, 0, "::1", 12.5},
        {"From 192.168.0.1 icmp_seq=1 Time to live exceeded\n", riTtlExpirou, StatusTtlExpirou, "192.168.0.1", -1},
        {"From fe80::1%eth0 icmp_seq=1 Time exceeded: Hop limit\n", riTtlExpirou, StatusTtlExpirou, "fe80::1%eth0", -1},
        {"From 192.168.0.5 icmp_seq=1 Destination Host Unreachable\n", riInalcancavel, StatusHostInalcancavel, "192.168.0.5", -1},
        {"From 10.0.0.1 icmp_seq=1 Destination Net Unreachable\n", riInalcancavel, StatusRedeInalcancavel, "10.0.0.1", -1},
        {"From ::1 icmp_seq=1 Destination unreachable: No route\n", riInalcancavel, StatusRedeInalcancavel, "::1", -1},
        {"From 10.0.0.1 icmp_seq=1 Destination Port Unreachable\n", riInalcancavel, StatusPortaInalcancavel, "10.0.0.1", -1},
        {"PING 10.0.0.9 (10.0.0.9) 32(60) bytes of data.\n\n--- 10.0.0.9 ping statistics ---\n1 packets transmitted, 0 received\n",
         riAlheia, 0, "", -1},
        {"From 10.0.0.1 icmp_seq=1 Redirect Host(New nexthop: 10.0.0.2)\n", riAlheia, 0, "", -1},
        {"", riAlheia, 0, "", -1},
    };
    for (const TCaso& caso : casos)
    {
        const TLinhaPing linha = LerSaidaPing(caso.Saida);
        EXPECT_EQ(linha.Tipo, caso.Tipo) << caso.Saida;
        EXPECT_EQ(linha.Status, caso.Status) << caso.Saida;
        EXPECT_EQ(linha.Endereco, QString::fromLatin1(caso.Endereco)) << caso.Saida;
        // The time must be present exactly when a value is expected. It is dereferenced only when
        // present, so a missing value fails here instead of crashing.
        EXPECT_EQ(linha.TempoMs.has_value(), caso.Tempo >= 0) << caso.Saida;
        if (caso.Tempo >= 0 && linha.TempoMs)
        {
            EXPECT_DOUBLE_EQ(*linha.TempoMs, caso.Tempo) << caso.Saida;
        }
    }
}
