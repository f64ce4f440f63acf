/*
 * Measures how long the free-address finder's sweep takes against two references on the same
 * network: the kernel resolving the suggested address, and arp-scan. MedirLocalizador runs as
 * root. Before each of its rounds it empties the neighbour table, then runs this benchmark again
 * as an unprivileged child with "localizador-varrer". VarrerLocalizador handles that command in
 * the child: it sweeps the preferred adapter's subnet and prints key=value lines, which
 * VarrerSemPrivilegios reads back. Medians of the rounds become the printed figures.
 */
#include "app/uSistema.h"
#include "uFiguras.h"

#include <unistd.h>

#include <cstdio>
#include <optional>
#include <vector>

#include <QEventLoop>
#include <QTimer>

#include "network/uRede.h"
#include "platform/linux/uPlataformaLinux.h"
#include "platform/linux/uSocketsLinux.h"
#include "probes/uSugestao.h"
#include "uMedicao.h"
#include "uVizinhanca.h"

namespace
{
// Each round costs one sweep, one kernel resolution and one arp-scan.
constexpr int Rodadas = 3;
// Bounds both the child process as a whole and the event loop inside the child that waits for
// replies.
constexpr int TempoLimiteVarreduraMs = 30000;

/// One unprivileged run of the free-address finder's sweep.
struct TVarreduraLocalizador
{
    // -1 marks a round where the child failed; MedirLocalizador skips that round.
    double Ms = -1;
    int Respondidos = 0;
    QString Sugestao;
};

TVarreduraLocalizador VarrerSemPrivilegios()
{
    TVarreduraLocalizador varredura;
    const TSaidaPrograma saida = ExecutarComoNinguem({QStringLiteral("localizador-varrer")}, TempoLimiteVarreduraMs);
    // A nonzero exit returns the defaults: Ms -1 and an empty Sugestao.
    if (saida.Codigo != 0)
        return varredura;
    varredura.Ms = ValorDaSaida(saida.Saida, QStringLiteral("ms")).toDouble();
    varredura.Respondidos = ValorDaSaida(saida.Saida, QStringLiteral("respondidos")).toInt();
    varredura.Sugestao = ValorDaSaida(saida.Saida, QStringLiteral("sugestao"));
    return varredura;
}

// Only the preferred adapter is considered, and only when it has a valid IP. Other adapters with
// addresses are not tried.
std::optional<TAdaptador> PlacaPreferida()
{
    const TListaAdaptadores adaptadores = ListarAdaptadores();
    const QString preferido = AdaptadorPreferido(adaptadores);
    for (const TAdaptador& adaptador : adaptadores)
        if (adaptador.Nome == preferido && adaptador.TemIPValido())
            return adaptador;
    return std::nullopt;
}
} // namespace

int VarrerLocalizador()
{
    InstalarSistema(NovoSistemaLinux());
    const std::optional<TAdaptador> placa = PlacaPreferida();
    if (!placa)
    {
        Avisar(QStringLiteral("nenhum adaptador com endereço IPv4"));
        return 1;
    }
    // From the window's start of a sweep to its last report, names of the devices included.
    const double inicio = RelogioMs();
    TVarreduraSubrede varredura;
    varredura.Iniciar(*placa);
    QEventLoop laco;
    QTimer::singleShot(TempoLimiteVarreduraMs, &laco, &QEventLoop::quit);
    const TToken token = NovoCancelamento();
    SondarEnderecos(token, varredura.Faixa(), varredura.IndicesASondar(), [&](const TRespostaEndereco& AResposta) {
        varredura.Relatar(AResposta);
        if (varredura.Concluida())
            laco.quit();
    });
    // If the callback already finished the sweep before exec, the loop is skipped. A quit that
    // came before exec would not stop a later exec.
    if (!varredura.Concluida())
        laco.exec();
    const double decorrido = RelogioMs() - inicio;
    // Cancels any probes still outstanding after a timeout, so none of them reports into the local
    // sweep once it is gone.
    token->Cancelar();
    if (!varredura.Concluida())
    {
        Avisar(QStringLiteral("a varredura do localizador não terminou: %1 endereços sem resposta").arg(varredura.Pendentes()));
        return 1;
    }
    varredura.Sugerir();
    // Prints "ms", "respondidos" and "sugestao" lines; the parent reads them back by these names.
    // The time is in milliseconds.
    std::printf("ms=%.3f\nrespondidos=%d\nsugestao=%s\n", decorrido, varredura.EmUso(),
                qUtf8Printable(varredura.IPEscolhido()));
    return 0;
}

int MedirLocalizador()
{
    // Root is needed for arp-scan and for emptying the neighbour table; the sweep itself still
    // runs unprivileged.
    if (::geteuid() != 0)
    {
        Avisar(QStringLiteral("localizador precisa de root (arp-scan, esvaziar a tabela de vizinhos)"));
        return 1;
    }
    InstalarSistema(NovoSistemaLinux());
    const std::optional<TRedeLocal> rede = RedeDoAdaptadorPreferido();
    if (!rede || rede->Prefixo != MenorPrefixo)
    {
        Avisar(QStringLiteral("nenhum adaptador numa rede /%1").arg(MenorPrefixo));
        return 1;
    }
    std::vector<double> varreduras;
    std::vector<double> kernel;
    std::vector<double> arpScan;
    for (int rodada = 0; rodada < Rodadas; ++rodada)
    {
        // Every measurement starts from an empty table, as when the window opens after a boot.
        EsvaziarVizinhos(rede->Interface);
        const TVarreduraLocalizador varredura = VarrerSemPrivilegios();
        if (varredura.Ms < 0 || varredura.Sugestao.isEmpty())
        {
            Avisar(QStringLiteral("o localizador falhou em %1 ou não sugeriu endereço").arg(rede->Rede));
            continue;
        }
        varreduras.push_back(varredura.Ms);
        // Emptied again so that the kernel's resolution of the suggested address is not answered
        // from entries the sweep just filled.
        EsvaziarVizinhos(rede->Interface);
        const double tempoKernel = ResolucaoDoKernel(rede->Interface, varredura.Sugestao);
        // A time of zero or less means the reference failed; that sample is dropped but the
        // round's sweep time is kept.
        if (tempoKernel > 0)
            kernel.push_back(tempoKernel);
        const TArpScan scan = ArpScan(*rede);
        if (scan.Ms > 0)
            arpScan.push_back(scan.Ms);
        // Neither counts this computer.
        if (scan.Ms > 0 && varredura.Respondidos != scan.Respondidos)
            Avisar(QStringLiteral("o localizador achou %1 aparelhos, o arp-scan %2")
                       .arg(varredura.Respondidos)
                       .arg(scan.Respondidos));
    }
    // Converts to seconds. For example, a median of 2400 ms gives 2.4 s, and against a kernel
    // median of 800 ms the ratio is 2.4·1000/800 = 3.
    const double mediana = Mediana(varreduras) / 1000;
    const QString nome = QStringLiteral("varredura-localizador");
    if (!varreduras.empty() && !kernel.empty())
        ImprimirFigura(nome, Medida(mediana, QStringLiteral("s"), 3), mediana * 1000 / Mediana(kernel),
                       QLatin1String("kernel ") + Medida(Mediana(kernel) / 1000, QStringLiteral("s"), 3));
    if (!varreduras.empty() && !arpScan.empty())
        ImprimirFigura(nome + QLatin1String("-arp-scan"), Medida(mediana, QStringLiteral("s"), 3),
                       mediana * 1000 / Mediana(arpScan),
                       QLatin1String("arp-scan ") + Medida(Mediana(arpScan) / 1000, QStringLiteral("s"), 3));
    // Returns 0 only when all three series have samples. A figure printed alone still ends with 1.
    return !varreduras.empty() && !kernel.empty() && !arpScan.empty() ? 0 : 1;
}
