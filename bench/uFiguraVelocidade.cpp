#include "app/uSistema.h"
#include "uFiguras.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include "platform/linux/uPlataformaLinux.h"
#include "probes/uEnderecos.h"
#include "probes/uNetTools.h"
#include "probes/uVelocidadeRede.h"
#include "uMedicao.h"

namespace
{
constexpr int SegundosIperf = 10;
constexpr int TempoLimiteIperfMs = (SegundosIperf + 20) * 1000;

// What iperf3's receiving side counted, in Mbit/s; -1 when the run failed. ADescida: the
// server sends (-R), as in a download.
double Iperf(const QString& AServidor, bool ADescida)
{
    QStringList argumentos{QStringLiteral("-c"), AServidor, QStringLiteral("-t"), QString::number(SegundosIperf),
                           QStringLiteral("-J")};
    if (ADescida)
        argumentos << QStringLiteral("-R");
    const TSaidaPrograma saida = ExecutarPrograma(QStringLiteral("iperf3"), argumentos, TempoLimiteIperfMs);
    const QJsonObject resultado = QJsonDocument::fromJson(saida.Saida.toUtf8()).object();
    const double bits = resultado.value(QLatin1String("end")).toObject().value(QLatin1String("sum_received")).toObject()
                            .value(QLatin1String("bits_per_second")).toDouble(-1);
    if (saida.Codigo != 0 || bits <= 0)
    {
        Avisar(QStringLiteral("iperf3 falhou: %1").arg(resultado.value(QLatin1String("error")).toString()));
        return -1;
    }
    return bits / 1e6;
}

void Imprimir(const QString& ANome, double AMbps, double AIperf)
{
    ImprimirFigura(ANome, Medida(AMbps, QStringLiteral("Mbit/s"), 2), AMbps / AIperf,
                   QLatin1String("iperf3 ") + Medida(AIperf, QStringLiteral("Mbit/s"), 2));
}
} // namespace

int MedirVelocidade(int AMbits)
{
    InstalarSistema(NovoSistemaLinux());
    // iperf3 talks to the speed-test server's own address: the very same path.
    const QString servidor = ResolverIPv4(QUrl(QString::fromLatin1(ServidorVelocidade)).host());
    if (servidor.isEmpty())
    {
        Avisar(QStringLiteral("o servidor do teste de velocidade não resolve"));
        return 1;
    }
    const double iperfDescida = Iperf(servidor, true);
    const TResultadoVelocidade teste = TestarVelocidade(NovoCancelamento(), {});
    const double iperfSubida = Iperf(servidor, false);
    if (!teste.Ok)
        Avisar(QStringLiteral("TestarVelocidade falhou: %1").arg(teste.Erro));
    if (!teste.Ok || iperfDescida <= 0 || iperfSubida <= 0)
        return 1;
    Imprimir(QStringLiteral("velocidade-download-%1").arg(AMbits), teste.DownloadMbps, iperfDescida);
    Imprimir(QStringLiteral("velocidade-upload-%1").arg(AMbits), teste.UploadMbps, iperfSubida);
    return 0;
}
