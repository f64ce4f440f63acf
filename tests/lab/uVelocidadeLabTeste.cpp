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

// The link between the router and the provider, shaped both ways: a slow line and one that
// a single connection through the lab's user-space delay line no longer fills on its own.
constexpr int EnlacesMbps[] = {20, 100};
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

// tbf holds TCP at 93-95 % of the rate (iperf3 on this link); the test is timed from its
// first byte after a warm-up, so it should come within a few percent of that: 85 % of the
// rate leaves a little room for a busy machine. Beyond 105 % the link cannot go (its bucket
// lets one burst of 10 ms through), so more would mean bytes counted that never arrived or a
// wrong clock.
TEST_F(VelocidadeLab, MedeOEnlaceLimitado)
{
    for (const int mbps : EnlacesMbps)
    {
        SCOPED_TRACE(mbps);
        TChave limite({"rate", std::to_string(mbps)}, {"rate", "off"});
        const double minimo = 0.85 * mbps;
        const double maximo = 1.05 * mbps;

        const TResultadoVelocidade resultado = Testar(NovoCancelamento());

        EXPECT_TRUE(resultado.Ok);
        EXPECT_TRUE(resultado.Erro.isEmpty()) << resultado.Erro.toStdString();
        EXPECT_GE(resultado.LatenciaMs, std::max(1, Atraso("1.1.1.1")));
        EXPECT_GE(resultado.DownloadMbps, minimo);
        EXPECT_LE(resultado.DownloadMbps, maximo);
        EXPECT_GE(resultado.UploadMbps, minimo);
        EXPECT_LE(resultado.UploadMbps, maximo);
        // Each phase opens with a report of 0; download and upload report their rate as they go.
        std::vector<QString> aberturas;
        std::vector<QString> taxas;
        for (const TAviso& aviso : FAvisos)
        {
            if (aviso.Mbps == 0)
                aberturas.push_back(aviso.Fase);
            else if (taxas.empty() || taxas.back() != aviso.Fase)
                taxas.push_back(aviso.Fase);
        }
        EXPECT_EQ(aberturas, (std::vector<QString>{"latencia", "download", "upload"}));
        EXPECT_EQ(taxas, (std::vector<QString>{"download", "upload"}));
    }
}

// Cancelled, the test returns at once (each direction would otherwise run for about ten
// seconds on this link) without an error, keeping what it measured.
TEST_F(VelocidadeLab, CanceladoParaNaHoraSemErroEGuardaOQueMediu)
{
    TChave limite({"rate", std::to_string(EnlaceMbps)}, {"rate", "off"});
    struct TCaso
    {
        const char* Descricao;
        const char* Fase; // cancelled at this phase's first rate report; nullptr: before starting
    };
    const TCaso casos[] = {
        {"antes de começar", nullptr},
        {"no primeiro aviso do download", "download"},
        {"no primeiro aviso do upload", "upload"},
    };
    for (const TCaso& caso : casos)
    {
        SCOPED_TRACE(caso.Descricao);
        const TToken token = NovoCancelamento();
        if (!caso.Fase)
            token->Cancelar();
        QElapsedTimer cronometro;

        const TResultadoVelocidade resultado = Testar(token, [&](const TAviso& AAviso) {
            if (caso.Fase && AAviso.Fase == QLatin1String(caso.Fase) && AAviso.Mbps > 0 && !cronometro.isValid())
            {
                cronometro.start();
                token->Cancelar();
            }
        });
        const bool subindo = caso.Fase && qstrcmp(caso.Fase, "upload") == 0;

        EXPECT_FALSE(resultado.Ok);
        EXPECT_TRUE(resultado.Erro.isEmpty()) << resultado.Erro.toStdString();
        EXPECT_EQ(resultado.LatenciaMs > 0, caso.Fase != nullptr);
        EXPECT_EQ(resultado.DownloadMbps > 0, caso.Fase != nullptr);
        EXPECT_EQ(resultado.UploadMbps > 0, subindo);
        EXPECT_EQ(Avisou(FAvisos, "download"), caso.Fase != nullptr);
        EXPECT_EQ(Avisou(FAvisos, "upload"), subindo);
        if (caso.Fase)
        {
            // The transfer loop looks at the event at least every 50 ms; a second is generous.
            ASSERT_TRUE(cronometro.isValid());
            EXPECT_LT(cronometro.elapsed(), 1000);
        }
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
