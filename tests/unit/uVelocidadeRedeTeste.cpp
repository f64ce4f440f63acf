#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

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

TEST_F(ContadorTeste, PrimeiroAvisoSoDepoisDeTresDecimos)
{
    Receber(0, 0);
    Receber(100, 50'000);
    Receber(300, 150'000);
    EXPECT_TRUE(FAvisos.empty());
    Receber(301, 301'000);
    ASSERT_EQ(FAvisos.size(), 1u);
    EXPECT_EQ(FAvisos[0].first, "download");
    EXPECT_DOUBLE_EQ(FAvisos[0].second, 301'000 * 8.0 / 0.301 / 1'000'000);
    EXPECT_EQ(FContador.UltimoAviso, 301);
}

TEST_F(ContadorTeste, AvisosComMaisDe250msEntreSi)
{
    Receber(400, 1);
    Receber(500, 2);
    Receber(650, 3); // exactly 250 ms after the last report
    EXPECT_EQ(FAvisos.size(), 1u);
    Receber(651, 4);
    Receber(700, 5);
    Receber(902, 6);
    EXPECT_EQ(FAvisos.size(), 3u);
    EXPECT_EQ(FContador.UltimoAviso, 902);
}

TEST_F(ContadorTeste, TaxaSobreOsBytesQueChegaram)
{
    EXPECT_FALSE(Receber(1000, 1'000'000));
    EXPECT_EQ(FContador.Bytes, 1'000'000);
    ASSERT_EQ(FAvisos.size(), 1u);
    EXPECT_DOUBLE_EQ(FAvisos[0].second, 8.0);
    Receber(2000, 3'000'000); // the client's running count, not an increment
    EXPECT_EQ(FContador.Bytes, 3'000'000);
}

TEST_F(ContadorTeste, ParaDepoisDeDozeSegundos)
{
    EXPECT_FALSE(Receber(11'999, 10));
    EXPECT_FALSE(Receber(12'000, 20));
    EXPECT_TRUE(Receber(12'001, 30));
    EXPECT_EQ(FContador.Bytes, 30);
}

TEST_F(ContadorTeste, CancelamentoParaNaProximaNotificacao)
{
    EXPECT_FALSE(Receber(50, 10));
    FToken->Cancelar();
    EXPECT_TRUE(Receber(60, 20));
    EXPECT_EQ(FContador.Bytes, 20);
}

TEST_F(ContadorTeste, SemProgressoSoConta)
{
    FContador.Progresso = nullptr;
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
