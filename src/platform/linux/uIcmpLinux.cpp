/*
 * Builds ICMP and ICMPv6 echo requests and classifies what comes back as the echo reply, a
 * TTL-expired report, an unreachable report, or something unrelated. MontarEcoIcmp writes the
 * identifier and sequence that LerRespostaIcmp later matches, either in a reply's own header or in
 * the request quoted inside an error message. Lines of the ping command's output are mapped onto
 * the same reply kinds and status values, so socket results and ping output end up in one form.
 */
#include "platform/linux/uIcmpLinux.h"

#include <QRegularExpression>

#include "probes/uNetTools.h"

namespace
{
constexpr int TamanhoCabecalhoIcmp = 8;
constexpr int TamanhoCabecalhoIPv6 = 40;
constexpr int TamanhoMinimoIPv4 = 20;

constexpr uint8_t IcmpEcoResposta = 0;
constexpr uint8_t IcmpInalcancavel = 3;
constexpr uint8_t IcmpEcoPedido = 8;
constexpr uint8_t IcmpTempoExcedido = 11;
constexpr uint8_t Icmp6Inalcancavel = 1;
constexpr uint8_t Icmp6TempoExcedido = 3;
constexpr uint8_t Icmp6EcoPedido = 128;
constexpr uint8_t Icmp6EcoResposta = 129;
constexpr uint8_t CodigoPortaInalcancavel = 3;
constexpr uint8_t CodigoPortaInalcancavel6 = 4;

uint8_t Byte(const QByteArray& ABytes, qsizetype AIndice)
{
    return static_cast<uint8_t>(ABytes.at(AIndice));
}

// Reads two bytes as one big-endian (network order) value: bytes 0x12 and 0x34 give 0x1234. The
// caller must already know both indices exist.
uint16_t Palavra(const QByteArray& ABytes, qsizetype AIndice)
{
    return static_cast<uint16_t>((Byte(ABytes, AIndice) << 8) | Byte(ABytes, AIndice + 1));
}

// Does the echo header at AInicio carry this request's identifier and sequence?
bool EhEsteEco(const QByteArray& AMensagem, qsizetype AInicio, uint8_t ATipo, uint16_t AIdentificador, uint16_t ASequencia,
               bool AConferirIdentificador)
{
    // A message too short for the 8-byte header, or of another type, never matches. The identifier
    // sits at offset 4 of that header and the sequence at offset 6.
    if (AMensagem.size() < AInicio + TamanhoCabecalhoIcmp || Byte(AMensagem, AInicio) != ATipo)
        return false;
    if (AConferirIdentificador && Palavra(AMensagem, AInicio + 4) != AIdentificador)
        return false;
    return Palavra(AMensagem, AInicio + 6) == ASequencia;
}

// Where the quoted request starts inside an error message, past the quoted IP header.
qsizetype InicioDoCitado(const QByteArray& AMensagem, bool AIPv6)
{
    if (AIPv6)
        return TamanhoCabecalhoIcmp + TamanhoCabecalhoIPv6;
    if (AMensagem.size() < TamanhoCabecalhoIcmp + TamanhoMinimoIPv4)
        return -1;
    // The quoted IPv4 header's length is the low nibble of its first byte, counted in 32-bit
    // words. A quoted 0x45 gives 5 * 4 = 20 bytes, so the echo starts at 8 + 20 = 28. IPv6 uses
    // the fixed 48, and EhEsteEco checks the length there.
    return TamanhoCabecalhoIcmp + (Byte(AMensagem, TamanhoCabecalhoIcmp) & 0x0F) * 4;
}
} // namespace

// Adds the data as big-endian 16-bit words, with an odd last byte counting as the high half of a
// word, then folds the carries back in. For bytes 01 02 03 the sum is 0x0102 + 0x0300 = 0x0402,
// and the result is ~0x0402 = 0xFBFD.
uint16_t SomaVerificacao(const QByteArray& ABytes)
{
    uint32_t soma = 0;
    for (qsizetype i = 0; i + 1 < ABytes.size(); i += 2)
        soma += Palavra(ABytes, i);
    if (ABytes.size() % 2)
        soma += static_cast<uint32_t>(Byte(ABytes, ABytes.size() - 1)) << 8;
    // Folding repeats because one addition can carry again: 0x1FFFF becomes 0xFFFF + 1 = 0x10000,
    // then 0 + 1 = 1.
    while (soma >> 16)
        soma = (soma & 0xFFFF) + (soma >> 16);
    return static_cast<uint16_t>(~soma);
}

QByteArray MontarEcoIcmp(bool AIPv6, uint16_t AIdentificador, uint16_t ASequencia)
{
    // The zero fill keeps the checksum bytes 2 and 3 at zero while the sum is taken. The whole
    // message is 8 + 32 = 40 bytes.
    QByteArray mensagem(TamanhoCabecalhoIcmp, '\0');
    mensagem[0] = static_cast<char>(AIPv6 ? Icmp6EcoPedido : IcmpEcoPedido);
    mensagem[4] = static_cast<char>(AIdentificador >> 8);
    mensagem[5] = static_cast<char>(AIdentificador & 0xFF);
    mensagem[6] = static_cast<char>(ASequencia >> 8);
    mensagem[7] = static_cast<char>(ASequencia & 0xFF);
    mensagem.append(QByteArray(TamanhoCargaEco, ByteCargaEco));
    if (!AIPv6)
    {
        const uint16_t soma = SomaVerificacao(mensagem);
        mensagem[2] = static_cast<char>(soma >> 8);
        mensagem[3] = static_cast<char>(soma & 0xFF);
    }
    return mensagem;
}

TRespostaIcmp LerRespostaIcmp(const QByteArray& APacote, bool AIPv6, bool AComCabecalhoIP, uint16_t AIdentificador,
                              uint16_t ASequencia, bool AConferirIdentificador)
{
    QByteArray mensagem = APacote;
    if (AComCabecalhoIP && !AIPv6)
    {
        if (mensagem.size() < TamanhoMinimoIPv4)
            return {};
        // Removes the IPv4 header by its own length, which is more than 20 bytes when options are
        // present. IPv6 input is never stripped, so on that path it must start at the ICMP header.
        mensagem.remove(0, (Byte(mensagem, 0) & 0x0F) * 4);
    }
    if (mensagem.size() < TamanhoCabecalhoIcmp)
        return {};
    const uint8_t tipo = Byte(mensagem, 0);
    const uint8_t codigo = Byte(mensagem, 1);
    // A reply counts only when the identifier (if checked), the sequence and the full 32-byte
    // payload of 'a' all match. Any other reply is treated as someone else's.
    if (tipo == (AIPv6 ? Icmp6EcoResposta : IcmpEcoResposta))
    {
        const bool nosso = EhEsteEco(mensagem, 0, tipo, AIdentificador, ASequencia, AConferirIdentificador)
                           && mensagem.mid(TamanhoCabecalhoIcmp) == QByteArray(TamanhoCargaEco, ByteCargaEco);
        return nosso ? TRespostaIcmp{riEco, codigo} : TRespostaIcmp{};
    }
    const TTipoRespostaIcmp erro = TipoDoErroIcmp(AIPv6, tipo);
    if (erro == riAlheia)
        return {};
    // Any other error of a known type counts only when the echo request it quotes carries this
    // identifier and sequence.
    const qsizetype citado = InicioDoCitado(mensagem, AIPv6);
    if (citado < 0 || !EhEsteEco(mensagem, citado, AIPv6 ? Icmp6EcoPedido : IcmpEcoPedido, AIdentificador, ASequencia,
                                 AConferirIdentificador))
        return {};
    return {erro, codigo};
}

TTipoRespostaIcmp TipoDoErroIcmp(bool AIPv6, uint8_t ATipo)
{
    if (ATipo == (AIPv6 ? Icmp6TempoExcedido : IcmpTempoExcedido))
        return riTtlExpirou;
    if (ATipo == (AIPv6 ? Icmp6Inalcancavel : IcmpInalcancavel))
        return riInalcancavel;
    return riAlheia;
}

TTipoRespostaIcmp TipoDoErroUdp(bool AIPv6, uint8_t ATipo, uint8_t ACodigo)
{
    const TTipoRespostaIcmp tipo = TipoDoErroIcmp(AIPv6, ATipo);
    const uint8_t portaInalcancavel = AIPv6 ? CodigoPortaInalcancavel6 : CodigoPortaInalcancavel;
    // A port-unreachable code means the target itself answered, so it is reported as riEco. For
    // IPv4, type 3 code 3 becomes riEco, while type 3 code 1 stays riInalcancavel.
    return tipo == riInalcancavel && ACodigo == portaInalcancavel ? riEco : tipo;
}

uint32_t StatusInalcancavel(bool AIPv6, uint8_t ACodigo)
{
    // ICMPv6 codes: 0 no route, 1 prohibited, 3 address unreachable, 4 port unreachable.
    if (AIPv6)
        return ACodigo == 0 ? StatusRedeInalcancavel : ACodigo == 4 ? StatusPortaInalcancavel : StatusHostInalcancavel;
    // IPv4 code 0 gives the network status, 2 the protocol status and 3 the port status. Any other
    // code, 1 included, gives the host status.
    switch (ACodigo)
    {
    case 0:
        return StatusRedeInalcancavel;
    case 2:
        return StatusProtocoloInalcancavel;
    case 3:
        return StatusPortaInalcancavel;
    default:
        return StatusHostInalcancavel;
    }
}

TLinhaPing LerSaidaPing(const QByteArray& ASaida)
{
    static const QRegularExpression eco(QStringLiteral(R"(^\d+ bytes from (\S+?):? icmp_seq=\d+ ttl=\d+ time=([0-9.]+) ms)"));
    static const QRegularExpression erro(QStringLiteral(R"(^From (\S+) icmp_seq=\d+ (.+)$)"));
    // Lines are tried in order, and the first reply or recognised error wins. Lines matching
    // neither pattern, and errors of other kinds, are skipped; with no match at all the result is
    // the default riAlheia.
    for (const QByteArray& bruta : ASaida.split('\n'))
    {
        const QString linha = QString::fromLatin1(bruta).trimmed();
        if (const auto achado = eco.match(linha); achado.hasMatch())
        {
            TLinhaPing resposta;
            resposta.Tipo = riEco;
            resposta.Endereco = achado.captured(1);
            resposta.TempoMs = achado.captured(2).toDouble();
            return resposta;
        }
        const auto achado = erro.match(linha);
        if (!achado.hasMatch())
            continue;
        TLinhaPing resposta;
        resposta.Endereco = achado.captured(1);
        const QString motivo = achado.captured(2);
        if (motivo.startsWith(QLatin1String("Time to live exceeded")) || motivo.startsWith(QLatin1String("Time exceeded")))
        {
            resposta.Tipo = riTtlExpirou;
            resposta.Status = StatusTtlExpirou;
        }
        else if (motivo.contains(QLatin1String("nreachable")))
        {
            resposta.Tipo = riInalcancavel;
            const bool rede = motivo.contains(QLatin1String("Net Unreachable")) || motivo.contains(QLatin1String("No route"));
            const bool porta = motivo.contains(QLatin1String("Port Unreachable"), Qt::CaseInsensitive);
            resposta.Status = rede ? StatusRedeInalcancavel : porta ? StatusPortaInalcancavel : StatusHostInalcancavel;
        }
        else
            continue;
        return resposta;
    }
    return {};
}
