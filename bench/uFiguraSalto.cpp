/*
 * Compares an unprivileged UDP probe of a single hop, hops 1 and 2 toward the primary internet
 * address, with traceroute limited to that same hop. For each hop, three discarded warm-up pairs
 * come first. Then thirty paired rounds run, alternating which side goes first, and any pair where
 * either side gave no time is dropped. The figure is the median of the per-pair differences, with
 * the ratio of the medians. It exits 0 only if both hops gathered enough pairs.
 */
#include "uFiguras.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <optional>
#include <vector>

#include <QRegularExpression>

#include "platform/linux/uEcoLinux.h"
#include "probes/uEnderecos.h"
#include "uMedicao.h"

namespace
{
constexpr int Aquecimento = 3;
constexpr int Rodadas = 30;
constexpr uint32_t TempoLimiteMs = 1500;
constexpr int TempoLimiteTracerouteMs = 5000;

// The probe's own measurement of one hop (kernel receive time less send time); none when the
// hop did not answer or the probe went another way than the UDP datagram.
std::optional<double> MedirSalto(const sockaddr_in& ADestino, int ASalto)
{
    const TEcoMedido eco = Saltar(reinterpret_cast<const sockaddr*>(&ADestino), sizeof ADestino, TempoLimiteMs,
                                  static_cast<uint8_t>(ASalto));
    // The warning fires whenever the probe was not a UDP datagram, even if it got an answer.
    if (eco.Meio != meDatagramaUdp)
        Avisar(QStringLiteral("o salto %1 não foi sondado por UDP (meio %2): há sockets ICMP?").arg(ASalto).arg(eco.Meio));
    // Only a TTL-expired reply from the router at that hop counts; a timeout or any other status
    // gives no time.
    if (eco.Resultado.Status != StatusTtlExpirou || eco.TempoMs < 0 || eco.Meio != meDatagramaUdp)
        return std::nullopt;
    return eco.TempoMs;
}

// traceroute's own time for that one hop, UDP probes as well.
std::optional<double> MedirTraceroute(const QString& AIP, int ASalto)
{
    static const QRegularExpression tempo(QStringLiteral(R"(^\s*\d+\s+\S+\s+([0-9.]+) ms)"),
                                          QRegularExpression::MultilineOption);
    const QString salto = QString::number(ASalto);
    const TSaidaPrograma saida = ExecutarPrograma(
        QStringLiteral("traceroute"),
        {QStringLiteral("-n"), QStringLiteral("-q"), QStringLiteral("1"), QStringLiteral("-w"), QStringLiteral("1"),
         QStringLiteral("-f"), salto, QStringLiteral("-m"), salto, AIP},
        TempoLimiteTracerouteMs);
    const QRegularExpressionMatch achado = tempo.match(saida.Saida);
    if (saida.Codigo != 0 || !achado.hasMatch())
        return std::nullopt;
    return achado.captured(1).toDouble();
}

// Rounds one right after the other, in alternating order; the figure is the median of the
// differences from traceroute's time, the ratio compares the medians.
bool Comparar(const sockaddr_in& ADestino, const QString& AIP, int ASalto)
{
    // The warm-up results are discarded; they only run both tools before timing starts.
    for (int i = 0; i < Aquecimento; ++i)
    {
        MedirSalto(ADestino, ASalto);
        MedirTraceroute(AIP, ASalto);
    }
    std::vector<double> saltos;
    std::vector<double> traceroutes;
    std::vector<double> diferencas;
    for (int i = 0; i < Rodadas; ++i)
    {
        std::optional<double> salto;
        std::optional<double> traceroute;
        if (i % 2 == 0)
        {
            salto = MedirSalto(ADestino, ASalto);
            traceroute = MedirTraceroute(AIP, ASalto);
        }
        else
        {
            traceroute = MedirTraceroute(AIP, ASalto);
            salto = MedirSalto(ADestino, ASalto);
        }
        if (!salto || !traceroute)
            continue;
        saltos.push_back(*salto);
        traceroutes.push_back(*traceroute);
        // The per-pair difference compares measurements taken moments apart; its median is not the
        // same as the difference of the medians.
        diferencas.push_back(*salto - *traceroute);
    }
    // At least 30/2 = 15 complete pairs are required.
    if (saltos.size() < Rodadas / 2)
    {
        Avisar(QStringLiteral("salto %1: só %2 de %3 rodadas responderam").arg(ASalto).arg(saltos.size()).arg(Rodadas));
        return false;
    }
    const double diferenca = Mediana(diferencas);
    const double traceroute = Mediana(traceroutes);
    ImprimirFigura(QStringLiteral("salto-sem-privilegio-%1").arg(ASalto),
                   (diferenca >= 0 ? QStringLiteral("+") : QString()) + Medida(diferenca, QStringLiteral("ms"), 3),
                   Mediana(saltos) / traceroute, QLatin1String("traceroute ") + Medida(traceroute, QStringLiteral("ms"), 3));
    return true;
}
} // namespace

int MedirSaltoSemPrivilegio()
{
    const QString ip = QString::fromLatin1(IPInternetPrimario);
    sockaddr_in destino{};
    destino.sin_family = AF_INET;
    inet_pton(AF_INET, IPInternetPrimario, &destino.sin_addr);
    const bool primeiro = Comparar(destino, ip, 1);
    const bool segundo = Comparar(destino, ip, 2);
    return primeiro && segundo ? 0 : 1;
}
