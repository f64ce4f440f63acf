/*
 * Benchmarks local neighbour discovery. MedirVizinhos requires root and takes the preferred
 * adapter's network. In each of three rounds it empties the neighbour table, runs the program's
 * sweep unprivileged as a child, empties the table again, then times the kernel resolving an
 * address the sweep found free and times arp-scan. VarrerVizinhos is the sweep side: it asks the
 * probes for the MAC of each address and prints ms, respondidos and livre lines. Varrer reads
 * those lines. The medians are printed as ratios against the kernel and against arp-scan.
 */
#include "app/uSistema.h"
#include "uFiguras.h"

#include <unistd.h>

#include <cstdio>
#include <optional>
#include <vector>

#include "platform/linux/uPlataformaLinux.h"
#include "platform/linux/uSocketsLinux.h"
#include "probes/uNetTools.h"
#include "uMedicao.h"
#include "uVizinhanca.h"

namespace
{
constexpr int Rodadas = 3;
constexpr int TempoLimiteVarreduraMs = 30000;

/// One unprivileged sweep, as the program does it.
struct TVarredura
{
    // -1 marks a child that exited nonzero; MedirVizinhos skips those rounds.
    double Ms = -1;
    int Respondidos = 0;
    // The first swept address that gave no MAC, later handed to the kernel to resolve.
    QString Livre;
};

TVarredura Varrer(const TRedeLocal& ARede)
{
    TVarredura varredura;
    // The child gets "varredura" followed by every address of the network.
    const TSaidaPrograma saida =
        ExecutarComoNinguem(QStringList{QStringLiteral("varredura")} + ARede.Enderecos, TempoLimiteVarreduraMs);
    if (saida.Codigo != 0)
        return varredura;
    varredura.Ms = ValorDaSaida(saida.Saida, QStringLiteral("ms")).toDouble();
    varredura.Respondidos = ValorDaSaida(saida.Saida, QStringLiteral("respondidos")).toInt();
    varredura.Livre = ValorDaSaida(saida.Saida, QStringLiteral("livre"));
    return varredura;
}

} // namespace

int VarrerVizinhos(const QStringList& AIPs)
{
    InstalarSistema(NovoSistemaLinux());
    int respondidos = 0;
    QString livre;
    const double inicio = RelogioMs();
    Sondas()->ObterMACs(
        AIPs,
        [&](const QString& AIP, const QString& AMAC) {
            // An empty MAC means the address did not answer; only the first such address is kept.
            if (!AMAC.isEmpty())
                ++respondidos;
            else if (livre.isEmpty())
                livre = AIP;
        },
        {});
    const double decorrido = RelogioMs() - inicio;
    // livre is empty when every address answered, and MedirVizinhos treats that round as failed.
    std::printf("ms=%.3f\nrespondidos=%d\nlivre=%s\n", decorrido, respondidos, qUtf8Printable(livre));
    return 0;
}

int MedirVizinhos()
{
    if (::geteuid() != 0)
    {
        Avisar(QStringLiteral("vizinhos precisa de root (arp-scan, esvaziar a tabela de vizinhos)"));
        return 1;
    }
    InstalarSistema(NovoSistemaLinux());
    const std::optional<TRedeLocal> rede = RedeDoAdaptadorPreferido();
    if (!rede)
    {
        Avisar(QStringLiteral("nenhum adaptador com rede de prefixo %1 a 30").arg(MenorPrefixo));
        return 1;
    }
    std::vector<double> varreduras;
    std::vector<double> kernel;
    std::vector<double> arpScan;
    for (int rodada = 0; rodada < Rodadas; ++rodada)
    {
        // Every measurement starts from an empty table, as after a boot.
        EsvaziarVizinhos(rede->Interface);
        const TVarredura varredura = Varrer(*rede);
        if (varredura.Ms < 0 || varredura.Livre.isEmpty())
        {
            Avisar(QStringLiteral("a varredura de %1 falhou ou não achou endereço livre").arg(rede->Rede));
            continue;
        }
        varreduras.push_back(varredura.Ms);
        // Emptied again because the sweep just filled the table, which would let the kernel answer
        // from cache.
        EsvaziarVizinhos(rede->Interface);
        const double tempoKernel = ResolucaoDoKernel(rede->Interface, varredura.Livre);
        // Non-positive kernel or arp-scan times are left out of their medians.
        if (tempoKernel > 0)
            kernel.push_back(tempoKernel);
        const TArpScan scan = ArpScan(*rede);
        if (scan.Ms > 0)
            arpScan.push_back(scan.Ms);
        // arp-scan never lists this computer's own address; the sweep does.
        if (scan.Ms > 0 && varredura.Respondidos != scan.Respondidos + 1)
            Avisar(QStringLiteral("a varredura achou %1 vizinhos, o arp-scan %2 (mais este computador)")
                       .arg(varredura.Respondidos)
                       .arg(scan.Respondidos));
    }
    // Converted to seconds for display; the ratios multiply back by 1000 so both sides are in ms.
    // A 2500 ms sweep against a 3000 ms kernel median prints 2.500 s and 0.833.
    const double mediana = Mediana(varreduras) / 1000;
    const QString nome = QStringLiteral("arp-lote-%1").arg(rede->Prefixo);
    if (!varreduras.empty() && !kernel.empty())
        ImprimirFigura(nome, Medida(mediana, QStringLiteral("s"), 3), mediana * 1000 / Mediana(kernel),
                       QLatin1String("kernel ") + Medida(Mediana(kernel) / 1000, QStringLiteral("s"), 3));
    if (!varreduras.empty() && !arpScan.empty())
        ImprimirFigura(nome + QLatin1String("-arp-scan"), Medida(mediana, QStringLiteral("s"), 3),
                       mediana * 1000 / Mediana(arpScan),
                       QLatin1String("arp-scan ") + Medida(Mediana(arpScan) / 1000, QStringLiteral("s"), 3));
    // Exits 0 only if the sweep, the kernel and arp-scan each produced at least one time.
    return !varreduras.empty() && !kernel.empty() && !arpScan.empty() ? 0 : 1;
}
