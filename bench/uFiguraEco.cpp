#include "app/uSistema.h"
#include "uFiguras.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <optional>
#include <vector>

#include <QRegularExpression>

#include "network/uRede.h"
#include "platform/linux/uEcoLinux.h"
#include "platform/linux/uPlataformaLinux.h"
#include "platform/linux/uSocketsLinux.h"
#include "probes/uEnderecos.h"
#include "probes/uNetTools.h"
#include "uMedicao.h"

namespace
{
constexpr int Aquecimento = 3;
constexpr int Rodadas = 40;
constexpr uint32_t TempoLimiteMs = 1000;
constexpr int TempoLimitePingMs = 5000;

// The caller's whole wait, socket set-up and wake-up included.
std::optional<double> MedirPingar(const QString& AIP)
{
    const double inicio = RelogioMs();
    const TResultadoPing eco = Pingar(AIP, TempoLimiteMs, TtlPadrao);
    const double decorrido = RelogioMs() - inicio;
    if (!eco.Ok)
        return std::nullopt;
    return decorrido;
}

// The system's ping with the same 32-byte payload: its own round-trip time, from the
// summary line (three decimals; the reply line keeps one above 10 ms).
std::optional<double> MedirPing(const QString& AIP)
{
    static const QRegularExpression resumo(QStringLiteral("= ([0-9.]+)/[0-9.]+/[0-9.]+/[0-9.]+ ms"));
    const TSaidaPrograma saida =
        ExecutarPrograma(QStringLiteral("ping"),
                         {QStringLiteral("-n"), QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-W"),
                          QStringLiteral("1"), QStringLiteral("-s"), QStringLiteral("32"), AIP},
                         TempoLimitePingMs);
    const QRegularExpressionMatch achado = resumo.match(saida.Saida);
    if (saida.Codigo != 0 || !achado.hasMatch())
        return std::nullopt;
    return achado.captured(1).toDouble();
}

// The round trip the probe itself measured (kernel receive time less send time), before
// Pingar's record drops it to whole ms: how exact the measurement is, apart from the call.
std::optional<double> MedirMedido(const QString& AIP)
{
    sockaddr_in destino{};
    destino.sin_family = AF_INET;
    if (inet_pton(AF_INET, AIP.toLatin1().constData(), &destino.sin_addr) != 1)
        return std::nullopt;
    const TEcoMedido eco = Ecoar(reinterpret_cast<const sockaddr*>(&destino), sizeof destino, TempoLimiteMs, TtlPadrao);
    if (!eco.Resultado.Ok)
        return std::nullopt;
    return eco.TempoMs;
}

/// Every round's three measures, and the differences of the probe's two from ping's.
struct TAmostrasEco
{
    std::vector<double> Pingar;
    std::vector<double> Eco;
    std::vector<double> Ping;
    std::vector<double> DiferencasPingar;
    std::vector<double> DiferencasEco;
};

void ImprimirDiferenca(const QString& ANome, const std::vector<double>& ADiferencas, double ARazao, double APing)
{
    const double diferenca = Mediana(ADiferencas);
    const QString medida = (diferenca >= 0 ? QStringLiteral("+") : QString()) + Medida(diferenca, QStringLiteral("ms"), 3);
    ImprimirFigura(ANome, medida, ARazao, QLatin1String("ping ") + Medida(APing, QStringLiteral("ms"), 3));
}

// Rounds taken one right after the other, in alternating order, so the path's jitter and
// the order weigh the same on every side. Two figures: the call's whole wait and the probe's
// own measurement, each as the median of its differences from ping's; the ratios compare medians.
bool Comparar(const QString& ANome, const QString& AIP)
{
    for (int i = 0; i < Aquecimento; ++i)
    {
        MedirPingar(AIP);
        MedirMedido(AIP);
        MedirPing(AIP);
    }
    TAmostrasEco amostras;
    for (int i = 0; i < Rodadas; ++i)
    {
        std::optional<double> pingar;
        std::optional<double> eco;
        std::optional<double> ping;
        if (i % 2 == 0)
        {
            pingar = MedirPingar(AIP);
            eco = MedirMedido(AIP);
            ping = MedirPing(AIP);
        }
        else
        {
            ping = MedirPing(AIP);
            eco = MedirMedido(AIP);
            pingar = MedirPingar(AIP);
        }
        if (!pingar || !eco || !ping)
            continue;
        amostras.Pingar.push_back(*pingar);
        amostras.Eco.push_back(*eco);
        amostras.Ping.push_back(*ping);
        amostras.DiferencasPingar.push_back(*pingar - *ping);
        amostras.DiferencasEco.push_back(*eco - *ping);
    }
    if (amostras.Ping.size() < Rodadas / 2)
    {
        Avisar(QStringLiteral("eco para %1: só %2 de %3 rodadas responderam").arg(AIP).arg(amostras.Ping.size()).arg(Rodadas));
        return false;
    }
    const double ping = Mediana(amostras.Ping);
    ImprimirDiferenca(ANome, amostras.DiferencasPingar, Mediana(amostras.Pingar) / ping, ping);
    ImprimirDiferenca(ANome + QLatin1String("-medido"), amostras.DiferencasEco,
                      Mediana(amostras.Eco) / ping, ping);
    return true;
}
} // namespace

int MedirEco()
{
    InstalarSistema(NovoSistemaLinux());
    const TListaAdaptadores adaptadores = ListarAdaptadores();
    const QString preferido = AdaptadorPreferido(adaptadores);
    QString gateway;
    for (const TAdaptador& adaptador : adaptadores)
        if (adaptador.Nome == preferido)
            gateway = adaptador.Gateway;
    if (gateway.isEmpty())
    {
        Avisar(QStringLiteral("nenhum adaptador com gateway"));
        return 1;
    }
    const bool gatewayOk = Comparar(QStringLiteral("eco-gateway"), gateway);
    const bool internetOk = Comparar(QStringLiteral("eco-%1").arg(QLatin1String(IPInternetPrimario)),
                                     QString::fromLatin1(IPInternetPrimario));
    return gatewayOk && internetOk ? 0 : 1;
}
