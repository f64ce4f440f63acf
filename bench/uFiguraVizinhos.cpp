#include "uFiguras.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

#include <QRegularExpression>

#include "uMedicao.h"
#include "network/uRede.h"
#include "platform/linux/uPlataformaLinux.h"
#include "platform/linux/uSocketsLinux.h"
#include "probes/uNetTools.h"

namespace
{
constexpr int Rodadas = 3;
constexpr int MenorPrefixo = 24; // at most 254 addresses per sweep
constexpr int TempoLimiteVarreduraMs = 30000;
constexpr int TempoLimiteArpScanMs = 30000;
constexpr int TempoLimiteIpMs = 5000;
constexpr double TempoLimiteKernelMs = 15000;
constexpr int IntervaloConsultaMs = 2;
constexpr uint16_t PortaDescarte = 9;

/// The adapter the sweep runs on, and the addresses of its network.
struct TRedeLocal
{
    QString Interface;
    QString Rede; // "192.168.15.0/24"
    int Prefixo = 0;
    QStringList Enderecos;
};

std::optional<TRedeLocal> RedeDoAdaptadorPreferido()
{
    const TListaAdaptadores adaptadores = ListarAdaptadores();
    const QString preferido = AdaptadorPreferido(adaptadores);
    for (const TAdaptador& adaptador : adaptadores)
    {
        if (adaptador.Nome != preferido || !adaptador.TemIPValido() || adaptador.Prefixo < MenorPrefixo
            || adaptador.Prefixo > 30)
            continue;
        const uint32_t mascara = ~0u << (32 - adaptador.Prefixo);
        const uint32_t rede = IPParaInteiro(adaptador.IP()) & mascara;
        TRedeLocal local;
        local.Interface = adaptador.Nome;
        local.Rede = QStringLiteral("%1/%2").arg(InteiroParaIP(rede)).arg(adaptador.Prefixo);
        local.Prefixo = adaptador.Prefixo;
        for (uint32_t endereco = rede + 1; endereco < (rede | ~mascara); ++endereco)
            local.Enderecos << InteiroParaIP(endereco);
        return local;
    }
    return std::nullopt;
}

bool EsvaziarVizinhos(const QString& AInterface)
{
    return ExecutarPrograma(QStringLiteral("ip"), {QStringLiteral("-4"), QStringLiteral("neigh"), QStringLiteral("flush"),
                                                   QStringLiteral("dev"), AInterface},
                            TempoLimiteIpMs)
               .Codigo == 0;
}

/// One unprivileged sweep, as the program does it.
struct TVarredura
{
    double Ms = -1;
    int Respondidos = 0;
    QString Livre;
};

TVarredura Varrer(const TRedeLocal& ARede)
{
    TVarredura varredura;
    const TSaidaPrograma saida =
        ExecutarComoNinguem(QStringList{QStringLiteral("varredura")} + ARede.Enderecos, TempoLimiteVarreduraMs);
    if (saida.Codigo != 0)
        return varredura;
    varredura.Ms = ValorDaSaida(saida.Saida, QStringLiteral("ms")).toDouble();
    varredura.Respondidos = ValorDaSaida(saida.Saida, QStringLiteral("respondidos")).toInt();
    varredura.Livre = ValorDaSaida(saida.Saida, QStringLiteral("livre"));
    return varredura;
}

// The kernel's own time to give up on a free address: from an empty datagram that makes
// it resolve the address to the neighbour table showing FAILED, read by `ip` itself.
double ResolucaoDoKernel(const QString& AInterface, const QString& ALivre)
{
    sockaddr_in destino{};
    destino.sin_family = AF_INET;
    destino.sin_port = htons(PortaDescarte);
    if (inet_pton(AF_INET, ALivre.toLatin1().constData(), &destino.sin_addr) != 1)
        return -1;
    const TDescritor udp(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    const double inicio = RelogioMs();
    if (!udp.Valido() || ::sendto(*udp, nullptr, 0, 0, reinterpret_cast<const sockaddr*>(&destino), sizeof destino) != 0)
        return -1;
    const QStringList consulta{QStringLiteral("-4"), QStringLiteral("neigh"), QStringLiteral("show"), QStringLiteral("to"),
                               ALivre, QStringLiteral("dev"), AInterface};
    while (RelogioMs() - inicio < TempoLimiteKernelMs)
    {
        const TSaidaPrograma estado = ExecutarPrograma(QStringLiteral("ip"), consulta, TempoLimiteIpMs);
        if (estado.Saida.contains(QLatin1String("FAILED")))
            return RelogioMs() - inicio;
        std::this_thread::sleep_for(std::chrono::milliseconds(IntervaloConsultaMs));
    }
    return -1;
}

/// arp-scan's own time for the network ("N hosts scanned in X seconds") and the hosts it found.
struct TArpScan
{
    double Ms = -1;
    int Respondidos = 0;
};

TArpScan ArpScan(const TRedeLocal& ARede)
{
    static const QRegularExpression tempo(QStringLiteral("scanned in ([0-9.]+) seconds"));
    static const QRegularExpression host(QStringLiteral("^[0-9.]+\\t[0-9a-f:]{17}\\t"),
                                         QRegularExpression::MultilineOption);
    TArpScan resultado;
    const TSaidaPrograma saida =
        ExecutarPrograma(QStringLiteral("arp-scan"), {QStringLiteral("-I"), ARede.Interface, QStringLiteral("-g"), ARede.Rede},
                         TempoLimiteArpScanMs);
    const QRegularExpressionMatch achado = tempo.match(saida.Saida);
    if (saida.Codigo != 0 || !achado.hasMatch())
        return resultado;
    resultado.Ms = achado.captured(1).toDouble() * 1000;
    for (auto it = host.globalMatch(saida.Saida); it.hasNext(); it.next())
        ++resultado.Respondidos;
    return resultado;
}
} // namespace

int VarrerVizinhos(const QStringList& AIPs)
{
    InstalarSondas(NovasSondasLinux());
    int respondidos = 0;
    QString livre;
    const double inicio = RelogioMs();
    Sondas().ObterMACs(
        AIPs,
        [&](const QString& AIP, const QString& AMAC) {
            if (!AMAC.isEmpty())
                ++respondidos;
            else if (livre.isEmpty())
                livre = AIP;
        },
        {});
    const double decorrido = RelogioMs() - inicio;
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
    InstalarInventario(NovoInventarioLinux());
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
        EsvaziarVizinhos(rede->Interface);
        const double tempoKernel = ResolucaoDoKernel(rede->Interface, varredura.Livre);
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
    const double mediana = Mediana(varreduras) / 1000;
    const QString nome = QStringLiteral("arp-lote-%1").arg(rede->Prefixo);
    if (!varreduras.empty() && !kernel.empty())
        ImprimirFigura(nome, Medida(mediana, QStringLiteral("s"), 3), mediana * 1000 / Mediana(kernel),
                       QLatin1String("kernel ") + Medida(Mediana(kernel) / 1000, QStringLiteral("s"), 3));
    if (!varreduras.empty() && !arpScan.empty())
        ImprimirFigura(nome + QLatin1String("-arp-scan"), Medida(mediana, QStringLiteral("s"), 3),
                       mediana * 1000 / Mediana(arpScan),
                       QLatin1String("arp-scan ") + Medida(Mediana(arpScan) / 1000, QStringLiteral("s"), 3));
    return !varreduras.empty() && !kernel.empty() && !arpScan.empty() ? 0 : 1;
}
