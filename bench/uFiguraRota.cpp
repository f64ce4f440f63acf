/*
 * Two benchmarks against the primary internet address, each installing the Linux system first and
 * clearing it before printing. MedirRota runs the program's own trace and the system traceroute in
 * seven rounds, alternating which goes first. It keeps only the rounds where traceroute succeeded
 * and prints the medians and their ratio. MedirPingContinuo runs the system ping on a background
 * thread while sending twenty echoes of its own, one a second. It then compares its own average
 * with the one in ping's summary.
 */
#include "uFiguras.h"

#include <chrono>
#include <thread>
#include <vector>

#include <QRegularExpression>

#include "app/uPingRota.h"
#include "app/uSistema.h"
#include "platform/linux/uPlataformaLinux.h"
#include "platform/linux/uSocketsLinux.h"
#include "probes/uEnderecos.h"
#include "probes/uNetTools.h"
#include "uMedicao.h"

namespace
{
constexpr int RodadasRota = 7;
constexpr int TempoLimiteTracerouteMs = 60000;
constexpr int EcosContinuos = 20;
// Equal to the one-second pacing, so a lost echo uses up at most its own slot.
constexpr uint32_t TempoLimiteEcoMs = 1000;

// A whole trace as the diagnostics page runs it: resolution, then one hop after the other,
// each answering router's reverse name included, until the target answers.
double MedirNossaRota(const QString& AAlvo, int& ASaltos)
{
    const double inicio = RelogioMs();
    const TEnderecoIP endereco = ResolverEndereco(AAlvo, fiAutomatico);
    ASaltos = 0;
    // When resolution fails, the loop never runs: zero hops, and the time covers resolution only.
    for (int numero = 1; endereco.Valido && numero <= SaltosMaximos; ++numero)
    {
        TSalto salto = SondarSalto(endereco, numero);
        // The reverse lookup happens only for hops that answered, and its time is part of the
        // measured trace.
        if (!salto.Endereco.isEmpty())
            salto.Nome = NomeReverso(salto.Endereco);
        ++ASaltos;
        // The trace stops once the target itself answers, otherwise after SaltosMaximos hops.
        if (SaltoNoAlvo(salto, endereco.Texto))
            break;
    }
    return RelogioMs() - inicio;
}

double MedirTraceroute(const QString& AAlvo, bool& AOk)
{
    const TSaidaPrograma saida = ExecutarPrograma(
        QStringLiteral("traceroute"), {QStringLiteral("-n"), QStringLiteral("-q"), QStringLiteral("1"), AAlvo},
        TempoLimiteTracerouteMs);
    // Only the exit code decides success. The elapsed time is returned either way, but the caller
    // drops failed rounds.
    AOk = saida.Codigo == 0;
    return saida.DecorridoMs;
}
} // namespace

int MedirRota()
{
    InstalarSistema(NovoSistemaLinux());
    const QString alvo = QString::fromLatin1(IPInternetPrimario);
    std::vector<double> nossas;
    std::vector<double> traceroutes;
    int saltos = 0;
    for (int i = 0; i < RodadasRota; ++i)
    {
        bool ok = false;
        double traceroute = 0;
        double nossa = 0;
        // Alternating which tool runs first splits evenly any advantage from running second.
        if (i % 2 == 0)
        {
            nossa = MedirNossaRota(alvo, saltos);
            traceroute = MedirTraceroute(alvo, ok);
        }
        else
        {
            traceroute = MedirTraceroute(alvo, ok);
            nossa = MedirNossaRota(alvo, saltos);
        }
        // Our trace's time is dropped too when traceroute fails, so the two vectors stay paired
        // round by round.
        if (!ok)
            continue;
        nossas.push_back(nossa);
        traceroutes.push_back(traceroute);
    }
    InstalarSistema({});
    const int medidas = static_cast<int>(nossas.size());
    // A majority of rounds must succeed: 7/2+1 = 4.
    if (medidas < RodadasRota / 2 + 1)
    {
        Avisar(QStringLiteral("rota: traceroute falhou em %1 de %2 rodadas").arg(RodadasRota - medidas).arg(RodadasRota));
        return 1;
    }
    const double nossa = Mediana(nossas);
    const double traceroute = Mediana(traceroutes);
    // The hop count shown is the one from the last round run.
    ImprimirFigura(QStringLiteral("rota"), Medida(nossa, QStringLiteral("ms"), 1) + QStringLiteral(" em %1 saltos").arg(saltos),
                   nossa / traceroute, QLatin1String("traceroute -n -q 1 ") + Medida(traceroute, QStringLiteral("ms"), 1));
    return 0;
}

int MedirPingContinuo()
{
    InstalarSistema(NovoSistemaLinux());
    const QString alvo = QString::fromLatin1(IPInternetPrimario);
    // The system's ping runs over the same seconds, one echo a second like the page.
    TSaidaPrograma sistema;
    // The thread writes sistema by reference; it is read only after join below.
    std::thread ping([&] {
        sistema = ExecutarPrograma(QStringLiteral("ping"),
                                   {QStringLiteral("-n"), QStringLiteral("-q"), QStringLiteral("-c"),
                                    QString::number(EcosContinuos), QStringLiteral("-s"), QStringLiteral("32"), alvo},
                                   (EcosContinuos + 10) * 1000);
    });
    TEstatisticasPing nossas;
    const double inicio = RelogioMs();
    for (int i = 0; i < EcosContinuos; ++i)
    {
        const TResultadoPing eco = PingarHost(alvo, fiAutomatico, TempoLimiteEcoMs);
        // A lost echo is recorded as -1 rather than as a time.
        nossas.Contar(eco.Ok ? static_cast<int>(eco.TempoMs) : -1);
        // Deadlines are anchored to the start, so one late echo does not shift the rest. With i=2
        // the deadline is 3000 ms; an echo ending at 2600 ms sleeps 400 ms, and one ending after
        // 3000 ms lets the next start at once.
        const double proximo = inicio + 1000.0 * (i + 1);
        const double agora = RelogioMs();
        if (proximo > agora)
            std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>((proximo - agora) * 1000)));
    }
    ping.join();
    InstalarSistema({});
    // Captures the second field of ping's min/avg/max/mdev summary, the average: "=
    // 10.1/12.3/15.0/1.2 ms" gives 12.3.
    static const QRegularExpression resumo(QStringLiteral("= [0-9.]+/([0-9.]+)/[0-9.]+/[0-9.]+ ms"));
    const QRegularExpressionMatch achado = resumo.match(sistema.Saida);
    if (sistema.Codigo != 0 || !achado.hasMatch() || nossas.Recebidos() == 0)
    {
        Avisar(QStringLiteral("ping-continuo: sem média para comparar (%1 de %2 ecos respondidos)")
                   .arg(nossas.Recebidos())
                   .arg(EcosContinuos));
        return 1;
    }
    const double media = achado.captured(1).toDouble();
    // Positive means our average is higher than ping's.
    const double diferenca = nossas.Media() - media;
    ImprimirFigura(QStringLiteral("ping-continuo"),
                   (diferenca >= 0 ? QStringLiteral("+") : QString()) + Medida(diferenca, QStringLiteral("ms"), 3) +
                       QStringLiteral(" (média mostrada %1 ms)").arg(nossas.Media()),
                   nossas.Media() / media, QLatin1String("ping ") + Medida(media, QStringLiteral("ms"), 3));
    return 0;
}
