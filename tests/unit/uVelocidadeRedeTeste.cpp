#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/uServico.h"
#include "probes/uHttp.h"
#include "probes/uVelocidadeRede.h"
#include "uRelogioFalso.h"
#include "uSondasFalsas.h"

using ::testing::Return;
using ::testing::StrictMock;

namespace
{
using TAviso = std::pair<QString, double>;

/// A download counter on a clock the test moves by hand.
class ContadorTeste : public testing::Test
{
protected:
    ContadorTeste()
    {
        FContador.Cancelar = FToken;
        FContador.Progresso = [this](const QString& AFase, double AMbps) { FAvisos.emplace_back(AFase, AMbps); };
        FContador.Cronometro.Iniciar();
    }

    // Moves the clock to AMs after the start and delivers a notification; true when it aborts.
    bool Receber(int64_t AMs, int64_t ABytes)
    {
        FRelogio.Relogio->Ms = 1'000'000 + AMs;
        bool abortar = false;
        FContador.AoReceber(ABytes, abortar);
        return abortar;
    }

    TRelogioInstalado FRelogio;
    TToken FToken = NovoCancelamento();
    std::vector<TAviso> FAvisos;
    TContadorDownload FContador;
};
} // namespace

TEST_F(ContadorTeste, CronometroComecaNoPrimeiroByte)
{
    EXPECT_FALSE(Receber(0, 0));
    EXPECT_FALSE(Receber(5000, 0)); // connecting: not timed, not stopped
    Receber(5000, 1000);
    Receber(5300, 301'000);
    EXPECT_TRUE(FAvisos.empty()); // 0.3 s after the first byte, not yet
    Receber(5301, 302'000);
    ASSERT_EQ(FAvisos.size(), 1u);
    EXPECT_EQ(FAvisos[0].first, "download");
    EXPECT_DOUBLE_EQ(FAvisos[0].second, 301'000 * 8.0 / 0.301 / 1'000'000);
    EXPECT_EQ(FContador.UltimoAviso, 301);
}

TEST_F(ContadorTeste, AvisosComMaisDe250msEntreSi)
{
    Receber(0, 1);
    Receber(400, 2);
    Receber(500, 3);
    Receber(650, 4); // exactly 250 ms after the last report
    EXPECT_EQ(FAvisos.size(), 1u);
    Receber(651, 5);
    Receber(700, 6);
    Receber(902, 7);
    EXPECT_EQ(FAvisos.size(), 3u);
    EXPECT_EQ(FContador.UltimoAviso, 902);
}

// Slow start and buffers filling are left out: the rate counts from the end of the warm-up,
// which comes after a second or a quarter of the data, whichever first.
TEST_F(ContadorTeste, AquecimentoFicaForaDaTaxa)
{
    struct TCaso
    {
        const char* Descricao;
        int64_t LimiteBytes;
        std::vector<std::pair<int64_t, int64_t>> Chegadas; // ms after the start, running count
        double Mbps;
    };
    const TCaso casos[] = {
        {"um segundo", 250'000'000, {{0, 1000}, {500, 100'000}, {1000, 1'000'000}, {3000, 6'000'000}}, 20.0},
        {"um quarto dos dados", 100'000'000, {{0, 1000}, {200, 25'000'000}, {700, 75'000'000}}, 800.0},
        {"terminou no aquecimento", 250'000'000, {{0, 1000}, {500, 1'001'000}}, 16.0},
        {"sem tempo algum", 250'000'000, {{0, 1000}}, 0.0},
    };
    for (const TCaso& caso : casos)
    {
        SCOPED_TRACE(caso.Descricao);
        TContadorDownload contador;
        contador.LimiteBytes = caso.LimiteBytes;
        for (const auto& [ms, bytes] : caso.Chegadas)
        {
            FRelogio.Relogio->Ms = 2'000'000 + ms;
            bool abortar = false;
            contador.AoReceber(bytes, abortar);
            EXPECT_FALSE(abortar);
        }
        EXPECT_DOUBLE_EQ(contador.Mbps(), caso.Mbps);
    }
}

TEST_F(ContadorTeste, TaxaAteOUltimoByteQueChegou)
{
    Receber(0, 1);
    Receber(1000, 1'000'001);
    Receber(2000, 3'000'001); // the client's running count, not an increment
    Receber(2500, 3'000'001); // nothing new: the window still ends at 2 s
    EXPECT_EQ(FContador.Bytes, 3'000'001);
    EXPECT_DOUBLE_EQ(FContador.Mbps(), 16.0);
}

TEST_F(ContadorTeste, ParaDezSegundosDepoisDoPrimeiroByte)
{
    EXPECT_FALSE(Receber(0, 0));
    EXPECT_FALSE(Receber(700, 10));
    EXPECT_FALSE(Receber(10'700, 20));
    EXPECT_TRUE(Receber(10'701, 30));
    EXPECT_EQ(FContador.Bytes, 30);
}

TEST_F(ContadorTeste, DadosEsgotadosParamNaProximaNotificacao)
{
    EXPECT_FALSE(Receber(0, 10));
    EXPECT_FALSE(Receber(2000, 2'000'010));
    FContador.Esgotado = true;
    EXPECT_TRUE(Receber(2500, 3'000'010));
    EXPECT_DOUBLE_EQ(FContador.Mbps(), 16.0);
}

TEST_F(ContadorTeste, CancelamentoParaNaProximaNotificacao)
{
    FToken->Cancelar();
    EXPECT_TRUE(Receber(0, 0)); // even before the first byte
    EXPECT_TRUE(Receber(60, 20));
    EXPECT_EQ(FContador.Bytes, 20);
}

TEST_F(ContadorTeste, SemProgressoSoConta)
{
    FContador.Progresso = nullptr;
    EXPECT_FALSE(Receber(0, 1));
    EXPECT_FALSE(Receber(5000, 123));
    EXPECT_EQ(FContador.Bytes, 123);
    EXPECT_TRUE(FAvisos.empty());
}

namespace
{
struct TTesteCancelado
{
    TResultadoVelocidade Resultado;
    std::vector<TAviso> Avisos;
};

// Runs the test on echoes answered with ATempos (-1: no answer); the token is cancelled
// during echo number ACancelarNo, so no request ever leaves for the service.
TTesteCancelado Testar(const std::vector<int>& ATempos, size_t ACancelarNo)
{
    TSondasInstaladas<StrictMock<TSondasFalsas>> sondas;
    const TToken token = NovoCancelamento();
    size_t chamadas = 0;
    EXPECT_CALL(*sondas, EcoIPv4(QStringLiteral("1.1.1.1"), 1000u, TtlPadrao))
        .Times(static_cast<int>(ACancelarNo))
        .WillRepeatedly([&](auto&&...) {
            const int tempo = ATempos.at(chamadas);
            if (++chamadas == ACancelarNo)
                token->Cancelar();
            return tempo < 0 ? TResultadoPing{} : Eco(QStringLiteral("1.1.1.1"), static_cast<uint32_t>(tempo));
        });
    TTesteCancelado teste;
    teste.Resultado = TestarVelocidade(token, [&teste](const QString& AFase, double AMbps) {
        teste.Avisos.emplace_back(AFase, AMbps);
    });
    return teste;
}
} // namespace

TEST(TestarVelocidade, CanceladoAntesDeComecar)
{
    TSondasInstaladas<StrictMock<TSondasFalsas>> sondas;
    const TToken token = NovoCancelamento();
    token->Cancelar();
    const TResultadoVelocidade resultado = TestarVelocidade(token, {});
    EXPECT_FALSE(resultado.Ok);
    EXPECT_TRUE(resultado.Erro.isEmpty());
    EXPECT_EQ(resultado.LatenciaMs, 0);
    EXPECT_EQ(resultado.DownloadMbps, 0);
    EXPECT_EQ(resultado.UploadMbps, 0);
}

TEST(TestarVelocidade, CanceladoDuranteALatenciaNaoGuardaNada)
{
    const TTesteCancelado teste = Testar({9, 8, 7}, 3);
    EXPECT_FALSE(teste.Resultado.Ok);
    EXPECT_TRUE(teste.Resultado.Erro.isEmpty());
    EXPECT_EQ(teste.Resultado.LatenciaMs, 0);
    EXPECT_EQ(teste.Avisos, (std::vector<TAviso>{{QStringLiteral("latencia"), 0.0}}));
}

TEST(TestarVelocidade, LatenciaEhOMenorEcoComZeroValendoUm)
{
    const TTesteCancelado teste = Testar({12, -1, 0, 5, -1}, 5);
    EXPECT_EQ(teste.Resultado.LatenciaMs, 1);
    EXPECT_FALSE(teste.Resultado.Ok);
    EXPECT_TRUE(teste.Resultado.Erro.isEmpty());
    EXPECT_EQ(teste.Resultado.DownloadMbps, 0); // cancelled before the download began

    EXPECT_EQ(Testar({12, -1, 30, 5, 9}, 5).Resultado.LatenciaMs, 5);
}

namespace
{
constexpr int64_t PassoMs = 10;

/// What one direction moved on the fake line.
struct TDirecao
{
    bool Subida = false;
    int Conexoes = 0;
    int64_t Pedido = 0;       // bytes asked for, summed over the requests
    int64_t MaiorPedido = 0;
    int64_t Movido = 0;       // bytes that crossed the line
    int64_t PrimeiroByteMs = -1; // fake-clock milliseconds
    int64_t FimMs = 0;
};

/// @brief A line of a given capacity on the fake clock, shared evenly by the connections that
/// carry data. Each connection first waits PreparoMs (connecting, the request's round trip),
/// then moves its requests one after the other; bodies going up wait once the plan's
/// allowance is spent. It can lose one connection on the way and calls AoPassar after every
/// step of PassoMs.
class TLinhaFalsa final : public ITransferenciaParalela
{
public:
    explicit TLinhaFalsa(std::shared_ptr<TRelogioFalso> ARelogio)
        : FRelogio(std::move(ARelogio))
    {
    }

    double Mbps = 100;
    int64_t PreparoMs = 0;
    int ConexaoPerdida = -1;       // this connection fails...
    int64_t PerdidaAposBytes = 0;  // ...once it has moved this much
    std::function<void(size_t ADirecao, int64_t ADecorridoMs)> AoPassar; // after each step
    std::vector<TDirecao> Direcoes;

    TResultadoParalelo Transferir(const TPlanoParalelo& APlano) override
    {
        struct TFluxo
        {
            int64_t Falta = 0;
            int64_t Movido = 0;
        };
        Direcoes.push_back(TDirecao{});
        TDirecao& direcao = Direcoes.back();
        direcao.Conexoes = APlano.Conexoes;
        std::vector<TFluxo> fluxos;
        for (int i = 0; i < APlano.Conexoes; ++i)
        {
            TFluxo fluxo;
            if (Pedir(APlano, direcao, fluxo.Falta))
                fluxos.push_back(fluxo);
        }
        const int64_t inicio = FRelogio->Ms;
        int64_t permitidos = APlano.LimiteEnviados > 0 ? APlano.LimiteEnviados : INT64_MAX;
        for (int passo = 0; passo < 10'000; ++passo)
        {
            FRelogio->Ms += PassoMs;
            const auto ativos = std::count_if(fluxos.begin(), fluxos.end(), [](const TFluxo& F) { return F.Falta > 0; });
            if (FRelogio->Ms - inicio > PreparoMs && ativos > 0)
            {
                const auto porFluxo = static_cast<int64_t>(Mbps * 1e6 / 8 * PassoMs / 1000) / ativos;
                for (size_t i = 0; i < fluxos.size(); ++i)
                {
                    TFluxo& fluxo = fluxos[i];
                    const int64_t bytes = std::min({porFluxo, fluxo.Falta, direcao.Subida ? permitidos : INT64_MAX});
                    if (direcao.Subida)
                        permitidos -= bytes;
                    if (bytes == 0)
                        continue;
                    if (direcao.PrimeiroByteMs < 0)
                        direcao.PrimeiroByteMs = FRelogio->Ms;
                    fluxo.Falta -= bytes;
                    fluxo.Movido += bytes;
                    direcao.Movido += bytes;
                    if (static_cast<int>(i) == ConexaoPerdida && fluxo.Movido >= PerdidaAposBytes)
                        return Fim(direcao, {false, QStringLiteral("Conexão perdida")});
                    if (fluxo.Falta == 0)
                        Pedir(APlano, direcao, fluxo.Falta);
                }
            }
            if (AoPassar)
                AoPassar(Direcoes.size() - 1, FRelogio->Ms - inicio);
            const int64_t movido = direcao.Movido;
            if (APlano.AoTransferir(direcao.Subida ? 0 : movido, direcao.Subida ? movido : 0))
                return Fim(direcao, {true, {}});
            if (std::none_of(fluxos.begin(), fluxos.end(), [](const TFluxo& F) { return F.Falta > 0; }) ||
                (direcao.Subida && permitidos == 0))
                return Fim(direcao, {});
        }
        ADD_FAILURE() << "a transferência não terminou";
        return {};
    }

private:
    bool Pedir(const TPlanoParalelo& APlano, TDirecao& ADirecao, int64_t& AFalta)
    {
        TPedidoParalelo pedido;
        if (!APlano.Proximo(pedido))
            return false;
        ADirecao.Subida = pedido.BytesCorpo > 0;
        EXPECT_EQ(pedido.Url.startsWith(QLatin1String("https://speed.cloudflare.com/__up")), ADirecao.Subida);
        if (ADirecao.Subida)
            AFalta = pedido.BytesCorpo;
        else
            AFalta = pedido.Url.section(QLatin1Char('='), 1).toLongLong();
        EXPECT_GT(AFalta, 0) << pedido.Url.toStdString();
        ADirecao.Pedido += AFalta;
        ADirecao.MaiorPedido = std::max(ADirecao.MaiorPedido, AFalta);
        return true;
    }

    TResultadoParalelo Fim(TDirecao& ADirecao, TResultadoParalelo AResultado)
    {
        ADirecao.FimMs = FRelogio->Ms;
        return AResultado;
    }

    std::shared_ptr<TRelogioFalso> FRelogio;
};

/// One progress report and the fake clock when it came.
struct TAvisoNoTempo
{
    QString Fase;
    double Mbps;
    int64_t Ms;
};

/// @brief The whole test on the fake line and the fake clock; echoes answer in 7 ms.
class LinhaTeste : public testing::Test
{
protected:
    LinhaTeste()
    {
        ON_CALL(*FSondas, EcoIPv4).WillByDefault([](auto&&...) { return Eco(QStringLiteral("1.1.1.1"), 7); });
        TServico<ITransferenciaParalela>::Instalar(FLinha);
    }
    ~LinhaTeste() override { TServico<ITransferenciaParalela>::Instalar(nullptr); }

    TResultadoVelocidade Testar()
    {
        return TestarVelocidade(FToken, [this](const QString& AFase, double AMbps) {
            FAvisos.push_back({AFase, AMbps, FRelogio.Relogio->Ms});
        });
    }

    TRelogioInstalado FRelogio;
    TSondasInstaladas<testing::NiceMock<TSondasFalsas>> FSondas;
    std::shared_ptr<TLinhaFalsa> FLinha = std::make_shared<TLinhaFalsa>(FRelogio.Relogio);
    TToken FToken = NovoCancelamento();
    std::vector<TAvisoNoTempo> FAvisos;
};
} // namespace

// The rate is the line's, however long connecting and the first answer take, and each
// direction stops at its time or its data, whichever comes first.
TEST_F(LinhaTeste, MedeALinhaDentroDosLimites)
{
    struct TCaso
    {
        const char* Descricao;
        double Mbps;
        int64_t PreparoMs;
        bool PeloTempo; // else by the data
    };
    const TCaso casos[] = {
        {"linha lenta", 20, 0, true},
        {"preparo de três segundos", 20, 3000, true},
        {"50 Mbit/s com preparo", 50, 1500, true},
        {"linha rápida: os dados acabam antes", 2000, 800, false},
    };
    for (const TCaso& caso : casos)
    {
        SCOPED_TRACE(caso.Descricao);
        FLinha->Mbps = caso.Mbps;
        FLinha->PreparoMs = caso.PreparoMs;
        FLinha->Direcoes.clear();

        const TResultadoVelocidade resultado = Testar();

        EXPECT_TRUE(resultado.Ok);
        EXPECT_TRUE(resultado.Erro.isEmpty());
        EXPECT_EQ(resultado.LatenciaMs, 7);
        EXPECT_NEAR(resultado.DownloadMbps, caso.Mbps, caso.Mbps * 0.01);
        EXPECT_NEAR(resultado.UploadMbps, caso.Mbps, caso.Mbps * 0.01);
        ASSERT_EQ(FLinha->Direcoes.size(), 2u);
        for (const TDirecao& direcao : FLinha->Direcoes)
        {
            SCOPED_TRACE(direcao.Subida ? "upload" : "download");
            const int64_t limite = direcao.Subida ? 100'000'000 : 250'000'000;
            EXPECT_GT(direcao.Conexoes, 1);
            EXPECT_LE(direcao.Subida ? direcao.Movido : direcao.Pedido, limite);
            EXPECT_LE(direcao.MaiorPedido, 25'000'000);
            const int64_t fluindoMs = direcao.FimMs - direcao.PrimeiroByteMs;
            if (caso.PeloTempo)
            {
                EXPECT_GE(fluindoMs, 10'000);
                EXPECT_LE(fluindoMs, 10'000 + 2 * PassoMs);
            }
            else
            {
                EXPECT_LT(fluindoMs, 10'000);
                // Down: stopped once one connection ran out of requests; up: the bodies
                // shared the allowance to its last byte.
                if (direcao.Subida)
                    EXPECT_EQ(direcao.Movido, limite);
                else
                    EXPECT_GE(direcao.Movido, limite * 8 / 10);
            }
        }
        EXPECT_FALSE(FLinha->Direcoes[0].Subida);
        EXPECT_TRUE(FLinha->Direcoes[1].Subida);
    }
}

// Each direction opens with a report of 0, then reports its running rate: never before
// 0.3 s of flow, never twice within 250 ms.
TEST_F(LinhaTeste, AvisosDaTaxaCorrente)
{
    FLinha->Mbps = 50;
    FLinha->PreparoMs = 2000;
    ASSERT_TRUE(Testar().Ok);
    ASSERT_EQ(FLinha->Direcoes.size(), 2u);
    std::vector<QString> aberturas;
    for (size_t i = 0; i < FAvisos.size(); ++i)
    {
        const TAvisoNoTempo& aviso = FAvisos[i];
        if (aviso.Mbps == 0)
        {
            aberturas.push_back(aviso.Fase);
            continue;
        }
        const TDirecao& direcao = FLinha->Direcoes[aviso.Fase == QLatin1String("upload") ? 1 : 0];
        EXPECT_GT(aviso.Ms - direcao.PrimeiroByteMs, 300) << aviso.Fase.toStdString();
        ASSERT_GT(i, 0u);
        if (FAvisos[i - 1].Fase == aviso.Fase && FAvisos[i - 1].Mbps > 0)
        {
            EXPECT_GT(aviso.Ms - FAvisos[i - 1].Ms, 250);
        }
        EXPECT_NEAR(aviso.Mbps, 50, 0.5);
    }
    EXPECT_EQ(aberturas, (std::vector<QString>{"latencia", "download", "upload"}));
    for (const char* fase : {"download", "upload"})
    {
        const auto avisos = std::count_if(FAvisos.begin(), FAvisos.end(), [fase](const TAvisoNoTempo& A) {
            return A.Fase == QLatin1String(fase) && A.Mbps > 0;
        });
        // About ten seconds of flow at one report per 250 ms and a little more.
        EXPECT_GE(avisos, 30) << fase;
        EXPECT_LE(avisos, 40) << fase;
    }
}

TEST_F(LinhaTeste, CanceladoEmCadaFaseParaNaHora)
{
    struct TCaso
    {
        const char* Descricao;
        size_t Direcao;      // the transfer during which the user cancels
        int64_t AposMs;      // after its start
        bool MedeDownload;
        size_t Direcoes;     // transfers run
    };
    const TCaso casos[] = {
        {"download ainda conectando", 0, 500, false, 1},
        {"download fluindo", 0, 4000, true, 1},
        {"upload ainda conectando", 1, 500, true, 2},
        {"upload fluindo", 1, 4000, true, 2},
    };
    for (const TCaso& caso : casos)
    {
        SCOPED_TRACE(caso.Descricao);
        FToken = NovoCancelamento();
        FLinha->Direcoes.clear();
        FLinha->Mbps = 100;
        FLinha->PreparoMs = 1000;
        int64_t canceladoEm = -1;
        FLinha->AoPassar = [&](size_t ADirecao, int64_t ADecorridoMs) {
            if (ADirecao == caso.Direcao && ADecorridoMs >= caso.AposMs && canceladoEm < 0)
            {
                canceladoEm = FRelogio.Relogio->Ms;
                FToken->Cancelar();
            }
        };

        const TResultadoVelocidade resultado = Testar();

        EXPECT_FALSE(resultado.Ok);
        EXPECT_TRUE(resultado.Erro.isEmpty());
        EXPECT_EQ(resultado.LatenciaMs, 7);
        ASSERT_EQ(FLinha->Direcoes.size(), caso.Direcoes);
        EXPECT_EQ(FLinha->Direcoes.back().FimMs, canceladoEm); // stopped at the very notification
        EXPECT_EQ(resultado.DownloadMbps > 0, caso.MedeDownload);
        if (caso.MedeDownload)
        {
            EXPECT_NEAR(resultado.DownloadMbps, 100, 1);
        }
        EXPECT_EQ(resultado.UploadMbps > 0, caso.Descricao == std::string("upload fluindo"));
    }
    FLinha->AoPassar = nullptr;
}

// One connection of several breaks: its error ends the test, the others stop with it and
// the upload never starts; the latency stays.
TEST_F(LinhaTeste, ConexaoQueFalhaEntreVarias)
{
    FLinha->Mbps = 100;
    FLinha->ConexaoPerdida = 1;
    FLinha->PerdidaAposBytes = 5'000'000;

    const TResultadoVelocidade resultado = Testar();

    EXPECT_FALSE(resultado.Ok);
    EXPECT_EQ(resultado.Erro, "Conexão perdida");
    EXPECT_EQ(resultado.LatenciaMs, 7);
    EXPECT_EQ(resultado.DownloadMbps, 0);
    EXPECT_EQ(resultado.UploadMbps, 0);
    ASSERT_EQ(FLinha->Direcoes.size(), 1u);
    EXPECT_GT(FLinha->Direcoes[0].Conexoes, 1);
    EXPECT_FALSE(std::any_of(FAvisos.begin(), FAvisos.end(), [](const TAvisoNoTempo& A) { return A.Fase == "upload"; }));
}
