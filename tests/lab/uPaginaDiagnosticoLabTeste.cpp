#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include "app/uSistema.h"
#include "kit/uUIKit.h"
#include "pages/UHistoricoVelocidade.h"
#include "pages/uPaginaDiagnostico.h"
#include "platform/linux/uPlataformaLinux.h"
#include "uImpressaoQt.h"
#include "uJanelaFalsa.h"
#include "uLaboratorio.h"

// The connection test as a user runs it on the diagnostics page, in the lab's client with
// the Linux probes and inventory, with the lab broken in the ways a user meets: each time
// the notice names the link a person would blame and offers the remedies for it.

namespace
{

class PaginaDiagnosticoLab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "os testes do laboratório precisam de root";
        ASSERT_TRUE(FDados.isValid());
        InstalarSistema(NovoSistemaLinux());
        // The chain's worker must be born from this thread once it is inside the client.
        ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(60000));
        FTarefas = Tarefas();
        FCliente.emplace(Laboratorio());
        FContexto = std::make_unique<TContexto>(FDados.filePath(QStringLiteral("talvane.ini")));
        FContexto->Perfis = std::make_unique<TRepositorioPerfis>(FDados.filePath(QStringLiteral("db.sdb")));
        FContexto->Velocidades = std::make_unique<TRepositorioVelocidades>(FContexto->Perfis->Conexao());
        FContexto->DefinirJanela(FJanela);
        FArea.resize(1100, 820);
        FArea.show();
    }

    void TearDown() override
    {
        FPagina.reset();
        EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(60000));
        EsperarTarefas(FTarefas);
        FCliente.reset();
        InstalarSistema({});
    }

    /// Reads the adapters as the main window does and shows the page on them.
    void Abrir()
    {
        FContexto->DefinirAdaptadores(ListarAdaptadores(), PlacaPreferida().Nome);
        ASSERT_NE(FContexto->Atual(), nullptr);
        FPagina = std::make_unique<TPaginaDiagnostico>(*FContexto);
        FPagina->Montar(&FArea);
        FPagina->show();
        FPagina->AoMostrar();
    }

    /// Runs the connection test from the page's button.
    void Testar()
    {
        ASSERT_NO_FATAL_FAILURE(Abrir());
        QTest::mouseClick(FPagina->findChild<TUIBotao*>(QStringLiteral("btnTestar")), Qt::LeftButton);
        ASSERT_TRUE(FPagina->Testando());
        ASSERT_TRUE(QTest::qWaitFor([this] { return !FPagina->Testando(); }, 60000));
    }

    QString Titulo() const
    {
        return FPagina->findChild<TUIAviso*>(QStringLiteral("avisoDiagnostico"))->RotuloTitulo()->Texto();
    }

    std::vector<TUIEstado> Estados() const
    {
        std::vector<TUIEstado> estados;
        for (const TNoCadeia& no : FPagina->findChild<TUICadeia*>(QStringLiteral("cadeia"))->Nos())
            estados.push_back(no.Estado);
        return estados;
    }

    QTemporaryDir FDados;
    size_t FTarefas = 0;
    std::optional<TNoCliente> FCliente;
    TJanelaFalsa FJanela;
    std::unique_ptr<TContexto> FContexto;
    TUIPainel FArea;
    std::unique_ptr<TPaginaDiagnostico> FPagina;
};

TEST_F(PaginaDiagnosticoLab, RedeSaudavel)
{
    ASSERT_NO_FATAL_FAILURE(Testar());
    EXPECT_EQ(Titulo(), QStringLiteral("Tudo funcionando"));
    EXPECT_EQ(Estados(), (std::vector<TUIEstado>{ueOk, ueOk, ueOk, ueOk, ueOk}));
    EXPECT_EQ(FPagina->Acao1(), 0);
    EXPECT_EQ(FPagina->Acao2(), 0);
}

// A router that ignores echo but answers ARP and forwards: nothing to fix.
TEST_F(PaginaDiagnosticoLab, RoteadorCaladoAoPing)
{
    TChave silencio({"gateway-silent", "on"}, {"gateway-silent", "off"});
    ASSERT_NO_FATAL_FAILURE(Testar());
    EXPECT_EQ(Titulo(), QStringLiteral("Tudo funcionando"));
    EXPECT_EQ(Estados()[1], ueAviso);
}

TEST_F(PaginaDiagnosticoLab, DnsMorto)
{
    const QString primario = QStringLiteral("9.9.9.9");
    TResolvConf resolv("nameserver " + primario.toStdString() + "\n");
    TChave sem({"dns-drop", primario.toStdString()}, {"dns-restore", primario.toStdString()});
    ASSERT_NO_FATAL_FAILURE(Testar());
    EXPECT_EQ(Titulo(), QStringLiteral("A internet funciona, mas os sites não abrem pelo nome"));
    EXPECT_EQ(Estados()[3], ueOk);
    EXPECT_EQ(Estados()[4], ueFalha);
    EXPECT_EQ(FPagina->Acao1(), 3);
    EXPECT_EQ(FPagina->Acao2(), FContexto->Atual()->DnsManual ? 4 : 5);
}

TEST_F(PaginaDiagnosticoLab, InternetCortada)
{
    TChave corte({"internet", "off"}, {"internet", "on"});
    ASSERT_NO_FATAL_FAILURE(Testar());
    EXPECT_EQ(Titulo(), QStringLiteral("O roteador responde, mas a internet não"));
    EXPECT_EQ(Estados()[1], ueOk);
    EXPECT_EQ(FPagina->Acao1(), 6);
}

TEST_F(PaginaDiagnosticoLab, CaboFora)
{
    TChave cabo({"cable", "off"}, {"cable", "on"});
    // The carrier goes at once; the inventory sees it shortly after (bounded wait).
    for (int tentativa = 0; tentativa < 50 && PlacaPreferida().Conectado; ++tentativa)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_NO_FATAL_FAILURE(Testar());
    EXPECT_EQ(Titulo(), QStringLiteral("A placa de rede está desconectada"));
    EXPECT_EQ(Estados(), (std::vector<TUIEstado>{ueFalha, ueNenhum, ueNenhum, ueNenhum, ueNenhum}));
    EXPECT_EQ(FPagina->Acao1(), 6);
    EXPECT_EQ(FPagina->Acao2(), 0);
}

// A slow line: the speed tab measures about what the link carries, the test lands in the
// history, and the history window lists it.
TEST_F(PaginaDiagnosticoLab, VelocidadeNumEnlaceLimitadoVaiParaOHistorico)
{
    constexpr int EnlaceMbps = 20;
    TChave limite({"rate", std::to_string(EnlaceMbps)}, {"rate", "off"});
    ASSERT_NO_FATAL_FAILURE(Abrir());
    QTest::mouseClick(FPagina->findChild<TUIBotao*>(QStringLiteral("btnVelocidade")), Qt::LeftButton);
    ASSERT_TRUE(FPagina->MedindoVelocidade());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !FPagina->MedindoVelocidade(); }, 90000));

    const auto testes = FContexto->Velocidades->Listar();
    ASSERT_EQ(testes.size(), 1u);
    EXPECT_EQ(testes[0].Placa, FContexto->Atual()->Nome);
    EXPECT_GE(testes[0].DownloadMbps, 0.85 * EnlaceMbps);
    EXPECT_LE(testes[0].DownloadMbps, 1.05 * EnlaceMbps);
    EXPECT_GE(testes[0].UploadMbps, 0.85 * EnlaceMbps);
    EXPECT_LE(testes[0].UploadMbps, 1.05 * EnlaceMbps);

    TFHistoricoVelocidade historico(nullptr, *FContexto);
    historico.Carregar();
    auto* tabela = historico.findChild<TUITabela*>(QStringLiteral("tabela"));
    ASSERT_NE(tabela, nullptr);
    ASSERT_EQ(tabela->Count(), 1);
    EXPECT_EQ(tabela->Linha(0)->Celulas.at(2), QStringLiteral("%1 Mbps").arg(testes[0].DownloadMbps, 0, 'f', 1));
}

} // namespace
