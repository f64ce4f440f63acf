#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "base/uServico.h"
#include "app/uSistema.h"
#include "platform/linux/uPlataformaLinux.h"
#include "probes/uNetTools.h"
#include "probes/uVelocidadeRede.h"
#include "uImpressaoQt.h"
#include "uLaboratorio.h"

// The speed test through the Linux probes against the lab's speed-test server, over a
// link shaped to a known rate.

namespace
{
std::string Var(const char* ANome)
{
    return Laboratorio().Variavel(ANome);
}

// The delay line's round trip towards an address (0 when it has none).
int Atraso(const std::string& AEndereco)
{
    for (const std::string& item : Lista(Var("ATRASOS")))
        if (item.rfind(AEndereco + "=", 0) == 0)
            return std::stoi(item.substr(item.find('=') + 1));
    return 0;
}

// The link between the router and the provider, shaped both ways.
constexpr int EnlaceMbps = 20;



/// One progress report.
struct TAviso
{
    QString Fase;
    double Mbps;
};

bool Avisou(const std::vector<TAviso>& AAvisos, const char* AFase)
{
    return std::any_of(AAvisos.begin(), AAvisos.end(), [&](const TAviso& A) { return A.Fase == QLatin1String(AFase); });
}

/// @brief Speed tests run from inside the lab's client with the Linux probes.
class VelocidadeLab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstalarSistema(NovoSistemaLinux());
        FTarefas = Tarefas();
        FCliente.emplace(Laboratorio());
    }

    void TearDown() override
    {
        // libcurl resolves names on threads of its own, and leaves one that outlasts its
        // time-out running to its end. Threads born inside share this thread's filesystem
        // context, and a thread can leave its mount namespace only alone: wait, boundedly.
        EsperarTarefas(FTarefas);
        FCliente.reset();
        InstalarSistema({});
    }

    // Runs the test on this thread, as the speed tab's worker does, and keeps its reports.
    TResultadoVelocidade Testar(const TToken& AToken, const std::function<void(const TAviso&)>& AAoAvisar = {})
    {
        FAvisos.clear();
        return TestarVelocidade(AToken, [&](const QString& AFase, double AMbps) {
            FAvisos.push_back({AFase, AMbps});
            if (AAoAvisar)
                AAoAvisar(FAvisos.back());
        });
    }

    std::vector<TAviso> FAvisos;

private:
    size_t FTarefas = 0;
    std::optional<TNoCliente> FCliente;
};
} // namespace

// tbf holds TCP within a few percent of the rate (about 94 %). The download is timed from
// the request (TLS handshake and slow start included) and the upload until the server's
// answer, which costs a few percent more; 75 % leaves room for a busy machine. Beyond 105 %
// the link cannot go (its bucket lets one burst of 10 ms through), so more would mean bytes
// counted that never arrived or a wrong clock.
TEST_F(VelocidadeLab, MedeOEnlaceLimitado)
{
    TChave limite({"rate", std::to_string(EnlaceMbps)}, {"rate", "off"});
    const double minimo = 0.75 * EnlaceMbps;
    const double maximo = 1.05 * EnlaceMbps;

    const TResultadoVelocidade resultado = Testar(NovoCancelamento());

    EXPECT_TRUE(resultado.Ok);
    EXPECT_TRUE(resultado.Erro.isEmpty()) << resultado.Erro.toStdString();
    EXPECT_GE(resultado.LatenciaMs, std::max(1, Atraso("1.1.1.1")));
    EXPECT_GE(resultado.DownloadMbps, minimo);
    EXPECT_LE(resultado.DownloadMbps, maximo);
    EXPECT_GE(resultado.UploadMbps, minimo);
    EXPECT_LE(resultado.UploadMbps, maximo);
    // Each phase opens with a report of 0; the download reports its rate as it goes.
    std::vector<QString> aberturas;
    int avisosDeDownload = 0;
    for (const TAviso& aviso : FAvisos)
    {
        if (aviso.Mbps == 0)
            aberturas.push_back(aviso.Fase);
        else
        {
            EXPECT_EQ(aviso.Fase, "download");
            ++avisosDeDownload;
        }
    }
    EXPECT_EQ(aberturas, (std::vector<QString>{"latencia", "download", "upload"}));
    EXPECT_GT(avisosDeDownload, 0);
}

TEST_F(VelocidadeLab, CanceladoParaSemErroEGuardaOQueMediu)
{
    TChave limite({"rate", std::to_string(EnlaceMbps)}, {"rate", "off"});
    struct TCaso
    {
        const char* Descricao;
        bool CancelarAntes;
        bool MedeLatenciaEDownload;
    };
    const TCaso casos[] = {
        {"antes de começar", true, false},
        {"no primeiro aviso do download", false, true},
    };
    for (const TCaso& caso : casos)
    {
        SCOPED_TRACE(caso.Descricao);
        const TToken token = NovoCancelamento();
        if (caso.CancelarAntes)
            token->Cancelar();

        const TResultadoVelocidade resultado = Testar(token, [&](const TAviso& AAviso) {
            if (AAviso.Fase == QLatin1String("download") && AAviso.Mbps > 0)
                token->Cancelar();
        });

        EXPECT_FALSE(resultado.Ok);
        EXPECT_TRUE(resultado.Erro.isEmpty()) << resultado.Erro.toStdString();
        EXPECT_EQ(resultado.LatenciaMs > 0, caso.MedeLatenciaEDownload);
        EXPECT_EQ(resultado.DownloadMbps > 0, caso.MedeLatenciaEDownload);
        EXPECT_EQ(resultado.UploadMbps, 0);
        EXPECT_EQ(Avisou(FAvisos, "download"), caso.MedeLatenciaEDownload);
        // The 25 MB download would take about ten seconds: cancelled, the upload never starts.
        EXPECT_FALSE(Avisou(FAvisos, "upload"));
    }
}

TEST_F(VelocidadeLab, SemInternetFalhaComAMensagemDoErro)
{
    TChave corte({"internet", "off"}, {"internet", "on"});
    QElapsedTimer cronometro;
    cronometro.start();

    const TResultadoVelocidade resultado = Testar(NovoCancelamento());
    const int64_t decorrido = cronometro.elapsed();

    EXPECT_FALSE(resultado.Ok);
    EXPECT_FALSE(resultado.Erro.isEmpty());
    EXPECT_EQ(resultado.LatenciaMs, 0);
    EXPECT_EQ(resultado.DownloadMbps, 0);
    EXPECT_EQ(resultado.UploadMbps, 0);
    EXPECT_FALSE(Avisou(FAvisos, "download"));
    // Five unanswered echoes of 1 s, then the HTTP latency request gives up at the client's
    // 8 s connection time-out, the name lookup included.
    EXPECT_LT(decorrido, 5 * 1000 + 8000 + 3000);
}
