/*
 * Finds the preferred adapter's local network and measures the anchors a sweep is compared with.
 * RedeDoAdaptadorPreferido turns the adapter's address and prefix into the list of host addresses;
 * EsvaziarVizinhos empties the neighbour table so each resolution starts from nothing;
 * ResolucaoDoKernel times the kernel giving up on one free address; ArpScan reads arp-scan's own
 * reported time and counts the hosts it listed. Every external tool runs through ExecutarPrograma
 * with its own time limit.
 */
#include "uVizinhanca.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <thread>

#include <QRegularExpression>

#include "network/uRede.h"
#include "platform/linux/uSocketsLinux.h"
#include "uMedicao.h"

namespace
{
constexpr int TempoLimiteArpScanMs = 30000;
constexpr int TempoLimiteIpMs = 5000;
// Upper bound on the whole wait for FAILED; each `ip` run inside it is bounded separately by
// TempoLimiteIpMs.
constexpr double TempoLimiteKernelMs = 15000;
// Kept small so the time returned lands close to the moment FAILED appears, plus the cost of the
// `ip` run that saw it.
constexpr int IntervaloConsultaMs = 2;
// The discard port: the datagram only has to make the kernel resolve the destination, nothing
// needs to answer it.
constexpr uint16_t PortaDescarte = 9;
} // namespace

std::optional<TRedeLocal> RedeDoAdaptadorPreferido()
{
    const TListaAdaptadores adaptadores = ListarAdaptadores();
    const QString preferido = AdaptadorPreferido(adaptadores);
    for (const TAdaptador& adaptador : adaptadores)
    {
        // Only the preferred adapter with a valid address and a prefix of 24 to 30 qualifies,
        // which keeps a sweep at 254 addresses or fewer and skips /31 and /32.
        if (adaptador.Nome != preferido || !adaptador.TemIPValido() || adaptador.Prefixo < MenorPrefixo
            || adaptador.Prefixo > 30)
            continue;
        const uint32_t mascara = ~0u << (32 - adaptador.Prefixo);
        const uint32_t rede = IPParaInteiro(adaptador.IP()) & mascara;
        TRedeLocal local;
        local.Interface = adaptador.Nome;
        local.Rede = QStringLiteral("%1/%2").arg(InteiroParaIP(rede)).arg(adaptador.Prefixo);
        local.Prefixo = adaptador.Prefixo;
        // The network and broadcast addresses are left out: a /24 gives .1 to .254, 254 addresses,
        // and a /30 gives 2.
        for (uint32_t endereco = rede + 1; endereco < (rede | ~mascara); ++endereco)
            local.Enderecos << InteiroParaIP(endereco);
        // The first adapter entry that qualifies is returned.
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

// From an empty datagram that makes the kernel resolve the address to the neighbour table
// showing FAILED, read by `ip` itself.
double ResolucaoDoKernel(const QString& AInterface, const QString& ALivre)
{
    sockaddr_in destino{};
    destino.sin_family = AF_INET;
    destino.sin_port = htons(PortaDescarte);
    // -1 when ALivre is not a dotted IPv4 address.
    if (inet_pton(AF_INET, ALivre.toLatin1().constData(), &destino.sin_addr) != 1)
        return -1;
    const TDescritor udp(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    const double inicio = RelogioMs();
    // An empty UDP datagram is enough to start the kernel's resolution of the destination; -1 when
    // the socket or the send fails.
    if (!udp.Valido() || ::sendto(*udp, nullptr, 0, 0, reinterpret_cast<const sockaddr*>(&destino), sizeof destino) != 0)
        return -1;
    const QStringList consulta{QStringLiteral("-4"), QStringLiteral("neigh"), QStringLiteral("show"), QStringLiteral("to"),
                               ALivre, QStringLiteral("dev"), AInterface};
    while (RelogioMs() - inicio < TempoLimiteKernelMs)
    {
        const TSaidaPrograma estado = ExecutarPrograma(QStringLiteral("ip"), consulta, TempoLimiteIpMs);
        // The neighbour entry turns FAILED once the kernel gives up on the address; the time
        // returned includes the `ip` run that saw it.
        if (estado.Saida.contains(QLatin1String("FAILED")))
            return RelogioMs() - inicio;
        std::this_thread::sleep_for(std::chrono::milliseconds(IntervaloConsultaMs));
    }
    // -1 when FAILED never shows within 15 s, as when the address answered after all.
    return -1;
}

TArpScan ArpScan(const TRedeLocal& ARede)
{
    // arp-scan's summary gives its own time in seconds: "1.234 seconds" becomes 1234 ms.
    static const QRegularExpression tempo(QStringLiteral("scanned in ([0-9.]+) seconds"));
    // Each host line starts with an address, a tab, a 17-character MAC and another tab, so
    // counting these matches counts the replies listed.
    static const QRegularExpression host(QStringLiteral("^[0-9.]+\\t[0-9a-f:]{17}\\t"),
                                         QRegularExpression::MultilineOption);
    TArpScan resultado;
    const TSaidaPrograma saida =
        ExecutarPrograma(QStringLiteral("arp-scan"), {QStringLiteral("-I"), ARede.Interface, QStringLiteral("-g"), ARede.Rede},
                         TempoLimiteArpScanMs);
    const QRegularExpressionMatch achado = tempo.match(saida.Saida);
    // On a non-zero exit or a missing summary, the result keeps Ms -1 and no hosts.
    if (saida.Codigo != 0 || !achado.hasMatch())
        return resultado;
    resultado.Ms = achado.captured(1).toDouble() * 1000;
    for (auto it = host.globalMatch(saida.Saida); it.hasNext(); it.next())
        ++resultado.Respondidos;
    return resultado;
}
