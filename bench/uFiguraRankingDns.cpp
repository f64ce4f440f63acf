/*
 * Benchmarks the DNS ranking against the lab. Each of five rounds times a whole catalogue
 * measurement, then the slowest server's own test alone, then dig against every server one after
 * another. The figures are printed from the medians. Each server's time is also added up across
 * rounds and its rank compared with the delays the lab configures, read from the env file, as
 * Spearman's rho. It exits 1 when any server or dig failed, or when no delays were read.
 */
#include "uFiguras.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <vector>

#include <QFile>

#include "app/uRankingDns.h"
#include "app/uSistema.h"
#include "platform/linux/uPlataformaLinux.h"
#include "platform/linux/uSocketsLinux.h"
#include "probes/uEnderecos.h"
#include "probes/uNetTools.h"
#include "storage/uDnsList.h"
#include "uMedicao.h"

namespace
{

// Five rounds give an odd count, so each median is one real measurement.
constexpr int Rodadas = 5;
constexpr int TempoLimiteDigMs = 5000;

/// The round trip the lab adds on the way to each address (lab.env's ATRASOS).
std::map<QString, int> AtrasosDoLab()
{
    std::map<QString, int> atrasos;
    QFile arquivo(QStringLiteral(TALVANE_LAB_ENV));
    if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Text))
        return atrasos;
    for (const QString& linha : QString::fromUtf8(arquivo.readAll()).split(u'\n'))
        if (linha.startsWith(QLatin1String("ATRASOS=")))
            for (const QString& par : linha.mid(8).split(u',', Qt::SkipEmptyParts))
                atrasos[par.section(u'=', 0, 0)] = par.section(u'=', 1).toInt();
    return atrasos;
}

/// Ranks of AValores (1 = smallest), ties sharing their mean rank.
std::vector<double> Postos(const std::vector<double>& AValores)
{
    std::vector<size_t> ordem(AValores.size());
    std::iota(ordem.begin(), ordem.end(), 0);
    // Sorting indices rather than values keeps each rank tied to its series position; equal values
    // end up adjacent, which the tie loop below relies on.
    std::stable_sort(ordem.begin(), ordem.end(), [&](size_t A, size_t B) { return AValores[A] < AValores[B]; });
    std::vector<double> postos(AValores.size());
    for (size_t i = 0; i < ordem.size();)
    {
        size_t j = i;
        // Extends j over the whole run of values equal to the one at position i.
        while (j + 1 < ordem.size() && AValores[ordem[j + 1]] == AValores[ordem[i]])
            ++j;
        for (size_t k = i; k <= j; ++k)
            postos[ordem[k]] = (static_cast<double>(i + j) / 2.0) + 1.0;
        i = j + 1;
    }
    return postos;
}

/// Spearman's rank correlation of two equally long series.
double CorrelacaoDePostos(const std::vector<double>& A, const std::vector<double>& B)
{
    const std::vector<double> pa = Postos(A);
    const std::vector<double> pb = Postos(B);
    const double n = static_cast<double>(pa.size());
    // Mean ranks keep the rank sum at n(n+1)/2 even with ties, so the mean is (n+1)/2 either way.
    const double media = (n + 1.0) / 2.0;
    double cov = 0;
    double va = 0;
    double vb = 0;
    for (size_t i = 0; i < pa.size(); ++i)
    {
        cov += (pa[i] - media) * (pb[i] - media);
        va += (pa[i] - media) * (pa[i] - media);
        vb += (pb[i] - media) * (pb[i] - media);
    }
    // A constant series, such as all delays 0 when the env file names none of the servers, has no
    // rank variance, so 0 is returned instead of dividing by zero.
    return va > 0 && vb > 0 ? cov / std::sqrt(va * vb) : 0;
}

/// dig asking each server in turn, as someone comparing them by hand would: the wall time.
double DigUmDepoisDoOutro(const QStringList& AServidores, bool& AOk)
{
    const double inicio = RelogioMs();
    for (const QString& servidor : AServidores)
    {
        const TSaidaPrograma saida = ExecutarPrograma(
            QStringLiteral("dig"),
            {QLatin1Char('@') + servidor, QStringLiteral("+tries=1"), QStringLiteral("+time=2"),
             QStringLiteral("+short"), QString::fromLatin1(HostTeste)},
            TempoLimiteDigMs);
        // The flag can only go from true to false. A failed dig still counts toward the wall time.
        AOk = AOk && saida.Codigo == 0;
    }
    return RelogioMs() - inicio;
}

} // namespace

int MedirRankingDns()
{
    InstalarSistema(NovoSistemaLinux());
    const TDnsList catalogo;
    QStringList servidores;
    // Only each provider's Ip1 is measured, so the catalogue order fixes the index of every
    // server.
    for (const TDns& provedor : catalogo.List())
        servidores << provedor.Ip1;
    const std::map<QString, int> atrasos = AtrasosDoLab();

    std::vector<double> paginas;
    std::vector<double> sozinhos;
    std::vector<double> digs;
    // Times are summed rather than averaged; dividing by the round count would not change the
    // ranks.
    std::vector<double> medidos(static_cast<size_t>(servidores.size()), 0);
    bool ok = true;
    for (int rodada = 0; rodada < Rodadas; ++rodada)
    {
        // The whole catalogue as the page measures it.
        std::vector<TResultadoTempo> resultados(static_cast<size_t>(servidores.size()));
        const double inicio = RelogioMs();
        // Results are stored by index, so each lands at its server's position whatever order they
        // arrive in.
        MedirServidoresDns(servidores, [&](int AIndice, const TResultadoTempo& AResultado) {
            resultados[static_cast<size_t>(AIndice)] = AResultado;
        });
        paginas.push_back(RelogioMs() - inicio);
        for (size_t i = 0; i < resultados.size(); ++i)
        {
            ok = ok && resultados[i].Ok;
            medidos[i] += resultados[i].TempoMs;
        }

        // The slowest server's own two queries, alone.
        const auto lento = std::max_element(resultados.begin(), resultados.end(),
                                            [](const auto& A, const auto& B) { return A.TempoMs < B.TempoMs; });
        const double inicioLento = RelogioMs();
        // The test runs before && ok, so it is not skipped by short-circuiting once ok is already
        // false.
        ok = TestarServidorDns(servidores.at(static_cast<int>(lento - resultados.begin()))).Ok && ok;
        sozinhos.push_back(RelogioMs() - inicioLento);

        digs.push_back(DigUmDepoisDoOutro(servidores, ok));
    }
    if (!ok)
        Avisar(QStringLiteral("ranking-dns: um servidor do catálogo (ou o dig) não respondeu"));

    std::vector<double> configurados;
    for (const QString& servidor : servidores)
        configurados.push_back(atrasos.count(servidor) ? atrasos.at(servidor) : 0);

    const double pagina = Mediana(paginas);
    const double sozinho = Mediana(sozinhos);
    const double dig = Mediana(digs);
    // The ratio is the whole catalogue's time over the slowest server alone; near 1 means the
    // servers were measured in parallel.
    ImprimirFigura(QStringLiteral("ranking-dns"), Medida(pagina, QStringLiteral("ms"), 1), pagina / sozinho,
                   QStringLiteral("o servidor mais lento sozinho, %1").arg(Medida(sozinho, QStringLiteral("ms"), 1)));
    ImprimirFigura(QStringLiteral("ranking-dns-dig"), Medida(pagina, QStringLiteral("ms"), 1), pagina / dig,
                   QStringLiteral("dig em cada servidor, um depois do outro, %1")
                       .arg(Medida(dig, QStringLiteral("ms"), 1)));
    const double rho = CorrelacaoDePostos(medidos, configurados);
    ImprimirFigura(QStringLiteral("ranking-dns-ordem"), Medida(rho, QStringLiteral("rho"), 3), rho,
                   QStringLiteral("a ordem dos atrasos do laboratório, 1.000 rho"));
    // An empty delay map makes the rank comparison meaningless, so it fails the run even when
    // every query succeeded.
    return ok && !atrasos.empty() ? 0 : 1;
}
