#include "app/uSistema.h"
#include "uFiguras.h"

#include <algorithm>
#include <memory>
#include <utility>

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include "platform/linux/uPlataformaLinux.h"
#include "base/uServico.h"
#include "probes/uEnderecos.h"
#include "probes/uHttp.h"
#include "probes/uNetTools.h"
#include "probes/uVelocidadeRede.h"
#include "uMedicao.h"

namespace
{
constexpr int SegundosIperf = 10;
constexpr int TempoLimiteIperfMs = (SegundosIperf + 20) * 1000;

// The speed test's own number of connections: on a fast link one TCP stream is not what the
// line carries, and the figure compares the test with the line.
constexpr int FluxosIperf = 4;

// What iperf3's receiving side counted, in Mbit/s; -1 when the run failed. ADescida: the
// server sends (-R), as in a download.
double Iperf(const QString& AServidor, bool ADescida)
{
    QStringList argumentos{QStringLiteral("-c"), AServidor, QStringLiteral("-t"), QString::number(SegundosIperf),
                           QStringLiteral("-P"), QString::number(FluxosIperf), QStringLiteral("-J")};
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

/// @brief The program's own parallel transfers, with the bytes each one moved counted on the way.
class TTransferenciaContada final : public ITransferenciaParalela
{
public:
    explicit TTransferenciaContada(std::shared_ptr<ITransferenciaParalela> AReal)
        : FReal(std::move(AReal))
    {
    }

    TResultadoParalelo Transferir(const TPlanoParalelo& APlano) override
    {
        TPlanoParalelo plano = APlano;
        int64_t bytes = 0;
        plano.AoTransferir = [&](int64_t ARecebidos, int64_t AEnviados) {
            bytes = std::max(bytes, ARecebidos + AEnviados);
            return APlano.AoTransferir(ARecebidos, AEnviados);
        };
        const TResultadoParalelo resultado = FReal->Transferir(plano);
        Bytes.push_back(bytes);
        return resultado;
    }

    std::vector<int64_t> Bytes; // per transfer: the download's, then the upload's

private:
    std::shared_ptr<ITransferenciaParalela> FReal;
};

void Imprimir(const QString& ANome, double AMbps, double AIperf)
{
    ImprimirFigura(ANome, Medida(AMbps, QStringLiteral("Mbit/s"), 2), AMbps / AIperf,
                   QLatin1String("iperf3 ") + Medida(AIperf, QStringLiteral("Mbit/s"), 2));
}
} // namespace

int MedirVelocidade(int AMbits)
{
    // 0: the link unshaped.
    const QString taxa = AMbits > 0 ? QString::number(AMbits) : QStringLiteral("livre");
    InstalarSistema(NovoSistemaLinux());
    // iperf3 talks to the speed-test server's own address: the very same path.
    const QString servidor = ResolverIPv4(QUrl(QString::fromLatin1(ServidorVelocidade)).host());
    if (servidor.isEmpty())
    {
        Avisar(QStringLiteral("o servidor do teste de velocidade não resolve"));
        return 1;
    }
    const double iperfDescida = Iperf(servidor, true);
    const auto contada = std::make_shared<TTransferenciaContada>(TransferenciaParalela());
    TServico<ITransferenciaParalela>::Instalar(contada);
    const TResultadoVelocidade teste = TestarVelocidade(NovoCancelamento(), {});
    TServico<ITransferenciaParalela>::Instalar(nullptr);
    const double iperfSubida = Iperf(servidor, false);
    if (!teste.Ok)
        Avisar(QStringLiteral("TestarVelocidade falhou: %1").arg(teste.Erro));
    if (!teste.Ok || iperfDescida <= 0 || iperfSubida <= 0 || contada->Bytes.size() != 2)
        return 1;
    Imprimir(QStringLiteral("velocidade-download-%1").arg(taxa), teste.DownloadMbps, iperfDescida);
    Imprimir(QStringLiteral("velocidade-upload-%1").arg(taxa), teste.UploadMbps, iperfSubida);
    // What each direction cost against its bound.
    ImprimirFigura(QStringLiteral("velocidade-dados-download-%1").arg(taxa), Medida(contada->Bytes[0] / 1e6, QStringLiteral("MB"), 1),
                   contada->Bytes[0] / 250e6, QStringLiteral("limite 250 MB"));
    ImprimirFigura(QStringLiteral("velocidade-dados-upload-%1").arg(taxa), Medida(contada->Bytes[1] / 1e6, QStringLiteral("MB"), 1),
                   contada->Bytes[1] / 100e6, QStringLiteral("limite 100 MB"));
    return 0;
}
