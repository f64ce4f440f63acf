/*
 * Drives the diagnostics page and the speed-history window through Google Test fixtures, clicking
 * real controls and waiting on page state with QTest::qWaitFor. PaginaDiagnostico builds a context
 * over a temporary folder. It installs the fake inventory, window and probes, and opens the page
 * on demand with TMedidorFalso plugged in as its speed test. FerramentasDiagnostico adds scripted
 * name resolution and ping echoes held by a TPortao, so ping and route tests release one echo at a
 * time and compare the chart, table and report that result. HistoricoVelocidade writes rows
 * straight into the speed repository and opens TFHistoricoVelocidade over them. TearDown releases
 * the gate and drains the global thread pool, so probes still running finish while the fakes they
 * call still exist.
 */
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include "kit/uMensagens.h"
#include "kit/uUIKit.h"
#include "kit/uUIKitGraficoPing.h"
#include "pages/UHistoricoVelocidade.h"
#include "app/uRelatorio.h"
#include "pages/uPaginaDiagnostico.h"
#include "uAdaptadoresFalsos.h"
#include "uImpressaoQt.h"
#include "uJanelaFalsa.h"
#include "uRelogioFalso.h"
#include "uRoteiroModais.h"
#include "uSondasFalsas.h"

using ::testing::_;
using ::testing::Invoke;
using ::testing::NiceMock;
using ::testing::Return;

// The diagnostics page against scripted probes, a speed test the test drives step by step,
// a speed history in a temporary database and a main window that only writes down what it
// is asked: nothing is sent and nothing sleeps.

namespace
{

// The address the chain's router node shows for the default adapter, and the one RedeSaudavel
// answers in 2 ms while every other echo target gets 18 ms.
const QString Gateway = QStringLiteral("192.168.0.1");
// The dash the page shows for a figure it has no value for, such as an upload that was never
// measured or any figure of a failed test.
const QString Traco = QStringLiteral("—");

/// @brief A speed test that reports the scripted progress one step at a time, each step
/// let go by the test, then returns Resultado once let go again; a cancelled test returns
/// at once with what was measured so far (Parcial).
class TMedidorFalso
{
public:
    // Progress reports, each a phase name and a value, handed to AProgresso in order, one report
    // per release.
    std::vector<std::pair<QString, double>> Passos;
    TResultadoVelocidade Resultado;
    // Returned instead of Resultado whenever a wait ends without its release, either through the
    // cancel token or after the roughly ten-second bound.
    TResultadoVelocidade Parcial;
    // Incremented on entry to Medir, before any wait; atomic because the test polls it with
    // qWaitFor while a measurement can still be waiting.
    std::atomic<int> Chamadas = 0;

    // Adds to a running total that is never decremented, so step i goes ahead once more than i
    // releases have been given: Soltar(2) lets steps 0 and 1 through together.
    void Soltar(int AQuantos = 1)
    {
        std::lock_guard trava(FTrava);
        FSoltos += AQuantos;
        FCondicao.notify_all();
    }
    // Gives far more releases than any script here has steps, so every remaining step runs and
    // Medir returns.
    void SoltarTudo() { Soltar(1000); }

    // Runs one iteration past the script: step i first waits for release i + 1 and only then
    // reports Passos[i], and the extra step at i == Passos.size() waits for one more release
    // before returning Resultado. With the four reports of the phase test that is five releases,
    // given as Soltar(2) and then three single calls; with no reports, one release returns at
    // once. A failed wait at any step returns Parcial.
    TResultadoVelocidade Medir(const TToken& ACancelar, const TProgressoVelocidade& AProgresso)
    {
        ++Chamadas;
        for (std::size_t i = 0; i <= Passos.size(); ++i)
        {
            if (!Esperar(static_cast<int>(i), ACancelar))
                return Parcial;
            if (i < Passos.size())
                AProgresso(Passos[i].first, Passos[i].second);
        }
        return Resultado;
    }

private:
    // Polls the token as the real test does; bounded, so a broken test cannot hang the run.
    bool Esperar(int APasso, const TToken& ACancelar)
    {
        std::unique_lock trava(FTrava);
        // At most 2000 waits of 5 ms, about ten seconds in all, before the step gives up and
        // behaves as if cancelled.
        for (int volta = 0; volta < 2000; ++volta)
        {
            // The token is checked before the release count, so a cancelled measurement stops even
            // when this step was already released.
            if (ACancelar->Cancelado())
                return false;
            // Step APasso needs APasso + 1 releases; for step 0, a single Soltar is enough.
            if (FSoltos > APasso)
                return true;
            // Timed waits let the loop look at the token again, since cancelling never notifies
            // this condition; only Soltar does.
            FCondicao.wait_for(trava, std::chrono::milliseconds(5));
        }
        return false;
    }

    std::mutex FTrava;
    std::condition_variable FCondicao;
    int FSoltos = 0;
};

/// @brief Holds the probes that reach it until the test lets them through, one per
/// Soltar; bounded, so a broken test cannot hang the run.
class TPortao
{
public:
    // Counts probes that reached Passar, whether released yet or not; tests wait on it to know a
    // probe is in flight and held.
    std::atomic<int> Chegadas = 0;

    void Soltar(int AQuantos = 1)
    {
        std::lock_guard trava(FTrava);
        FSoltos += AQuantos;
        FCondicao.notify_all();
    }

    // Each arrival that gets through consumes one release, so Soltar(n) lets exactly n waiting or
    // later probes pass. A probe that gets no release within ten seconds goes on anyway.
    void Passar()
    {
        ++Chegadas;
        std::unique_lock trava(FTrava);
        FCondicao.wait_for(trava, std::chrono::seconds(10), [this] { return FSoltos > 0; });
        // After a timeout the count is still zero and nothing is taken, so it cannot go negative.
        if (FSoltos > 0)
            --FSoltos;
    }

private:
    std::mutex FTrava;
    std::condition_variable FCondicao;
    int FSoltos = 0;
};

/// @brief An inventory whose counters the test sets.
class TInventarioComContadores : public TInventarioFalso
{
public:
    // Returned for every adapter index. The details test shows a default-constructed value takes
    // three rows out of the adapter table.
    TEstatisticasPlaca Contadores;
    TEstatisticasPlaca Estatisticas(uint32_t) override { return Contadores; }
};

/// Answers the next message box with the button named ABotao, as the user would.
void ResponderMensagem(const char* ABotao, QString* ATexto = nullptr)
{
    // Polls every 5 ms because the box is modal: the click that opens it does not return until the
    // box closes, so only a timer started before that click can act inside its event loop.
    auto* timer = new QTimer;
    timer->setInterval(5);
    // The timer is also the connection's context, so deleteLater ends both the polling and the
    // connection after the first answer.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, ABotao, ATexto] {
        auto* caixa = qobject_cast<TViewMensagens*>(QApplication::activeModalWidget());
        // Ticks that come before the box is up are skipped, and polling goes on.
        if (!caixa || !caixa->isVisible())
            return;
        if (ATexto)
            *ATexto = caixa->findChild<TUIRotulo*>(QStringLiteral("textoMensagem"))->Texto();
        // ABotao is an object name, looked up among the box's children.
        QTest::mouseClick(caixa->findChild<TUIBotao*>(QLatin1String(ABotao)), Qt::LeftButton);
        timer->deleteLater();
    });
    timer->start();
}

class PaginaDiagnostico : public ::testing::Test
{
protected:
    // Builds every dependency of the page inside the temporary folder, then shows the host panel
    // and waits until it is exposed, so mouse clicks land on visible widgets.
    void SetUp() override
    {
        ASSERT_TRUE(FPasta.isValid());
        TServico<IInventarioAdaptadores>::Instalar(FInventario);
        FContexto = std::make_unique<TContexto>(FPasta.filePath(QStringLiteral("talvane.ini")));
        FContexto->Perfis = std::make_unique<TRepositorioPerfis>(FPasta.filePath(QStringLiteral("db.sdb")));
        // The speed repository reuses the profile repository's connection, so both live in the
        // same database file and Perfis has to exist first.
        FContexto->Velocidades = std::make_unique<TRepositorioVelocidades>(FContexto->Perfis->Conexao());
        FContexto->DefinirJanela(FJanela);
        // Every test starts from a healthy network and a single wired adapter; tests override only
        // what they break.
        RedeSaudavel();
        DefinirPlaca(AdaptadorFalso(QStringLiteral("Cabo"), 2, QStringLiteral("192.168.0.20")));
        FArea.resize(1000, 900);
        FArea.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&FArea));
    }

    void TearDown() override
    {
        // Lets any echo held at the gate through, so probes blocked in Passar return at once
        // instead of waiting out their ten seconds.
        FPortao->Soltar(1000);
        FPagina.reset();
        // Probes still running use the fixture's fakes: they end before it goes.
        QThreadPool::globalInstance()->waitForDone(20000);
        // Uninstalled only after the pool has drained, so no probe still running sees the service
        // go.
        TServico<IInventarioAdaptadores>::Instalar(nullptr);
    }

    /// Router in 2 ms, internet in 18 ms, DNS in 11 ms, the endpoint in 40 ms.
    void RedeSaudavel()
    {
        ::testing::Mock::VerifyAndClear(&*FSondas);
        // Any echo target other than Gateway, including the public ones the chain probes, answers
        // in 18 ms.
        ON_CALL(*FSondas, EcoIPv4(_, _, _)).WillByDefault(Invoke([](const QString& AIP, uint32_t, uint8_t) {
            return Eco(AIP, AIP == Gateway ? 2 : 18);
        }));
        // Both name probes succeed here; the name verdict cases make both fail together.
        ON_CALL(*FSondas, ConsultarDns(_, _, _)).WillByDefault(Return(TResultadoTempo{true, 11}));
        ON_CALL(*FSondas, ResolverNome(_)).WillByDefault(Return(TResultadoTempo{true, 11}));
        ON_CALL(*FSondas, TestarHttp()).WillByDefault(Return(TResultadoTempo{true, 40}));
    }

    // An empty optional leaves the context with no adapter at all, the case SemPlacaNaoTesta
    // relies on.
    void DefinirPlaca(std::optional<TAdaptador> APlaca)
    {
        TListaAdaptadores lista;
        if (APlaca)
            lista.push_back(*APlaca);
        FContexto->DefinirAdaptadores(std::move(lista), {});
    }

    // Replaces any page from an earlier call, so a loop of cases gets a fresh page each time while
    // the context and fakes stay. The speed test is swapped for FMedidor before the page is built
    // into FArea and shown, and AoMostrar is then called directly.
    TPaginaDiagnostico* Abrir()
    {
        FPagina = std::make_unique<TPaginaDiagnostico>(*FContexto);
        // The lambda holds its own copy of the shared pointer, so the fake lives as long as the
        // page keeps this lambda, independently of the fixture member.
        FPagina->DefinirMedidor([medidor = FMedidor](TToken ACancelar, TProgressoVelocidade AProgresso) {
            return medidor->Medir(ACancelar, AProgresso);
        });
        FPagina->Montar(&FArea);
        FPagina->show();
        FPagina->AoMostrar();
        return FPagina.get();
    }

    template <typename T>
    T* Achar(const char* ANome)
    {
        // A missing control is reported with its object name as a non-fatal failure, and null is
        // still returned to the caller.
        T* controle = FPagina->findChild<T*>(QLatin1String(ANome));
        EXPECT_NE(controle, nullptr) << ANome;
        return controle;
    }

    QString Texto(const char* ANome) { return Achar<TUIRotulo>(ANome)->Texto(); }
    TUIAviso* Aviso() { return Achar<TUIAviso>("avisoDiagnostico"); }
    TUIBotao* Botao(const char* ANome) { return Achar<TUIBotao>(ANome); }

    // Clicking has to start the run before returning, so Testando is true right after the click;
    // the run then has QTest's default five seconds to end.
    void TestarEEsperar()
    {
        QTest::mouseClick(Botao("btnTestar"), Qt::LeftButton);
        ASSERT_TRUE(FPagina->Testando());
        ASSERT_TRUE(QTest::qWaitFor([this] { return !FPagina->Testando(); }));
    }

    void EsperarStatus(const QString& AStatus)
    {
        // On timeout the status that is actually shown is printed with the failure.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Texto("lblVelStatus") == AStatus; }))
            << Texto("lblVelStatus").toStdString();
    }

    // Members are built in declaration order and destroyed in reverse: FPasta comes first since
    // SetUp uses its paths, and FPagina goes before the context, panel, window and speed fake it
    // uses.
    QTemporaryDir FPasta;
    // NiceMock, so probe calls without an expectation fall through quietly to the ON_CALL
    // defaults.
    TSondasInstaladas<NiceMock<TSondasFalsas>> FSondas;
    std::shared_ptr<TInventarioComContadores> FInventario = std::make_shared<TInventarioComContadores>();
    TJanelaFalsa FJanela;
    std::unique_ptr<TContexto> FContexto;
    TUIPainel FArea;
    std::shared_ptr<TMedidorFalso> FMedidor = std::make_shared<TMedidorFalso>();
    std::unique_ptr<TPaginaDiagnostico> FPagina;
    std::shared_ptr<TPortao> FPortao = std::make_shared<TPortao>();
    TRelogioInstalado FRelogio;
    // Pins the fake clock, so every time-stamped text checked below, such as the "Medido às 10:30"
    // status and the export file names, is fixed. FRelogio is declared just before, so the clock
    // exists when this reference is bound.
    QDateTime& FAgora = FRelogio.Relogio->Data = QDateTime(QDate(2024, 5, 6), QTime(10, 30, 15));
};

// ---------------------------------------------------------------------------------------
// The connection test

TEST_F(PaginaDiagnostico, AntesDoPrimeiroTeste)
{
    // Opening alone runs no test: the warning asks for a click and the action buttons stay hidden.
    Abrir();
    EXPECT_EQ(Aviso()->RotuloTitulo()->Texto(), QStringLiteral("Clique em \"Testar minha conexão\""));
    EXPECT_EQ(Aviso()->Estado(), ueInfo);
    EXPECT_FALSE(Botao("btnAcao1")->isVisible());
    EXPECT_FALSE(Botao("btnAcao2")->isVisible());
    // Hidden, they stay in the accessible tree: they say they hold nothing.
    for (const char* nome : {"btnAcao1", "btnAcao2"})
        EXPECT_EQ(QAccessible::queryAccessibleInterface(Botao(nome))->text(QAccessible::Name),
                  QStringLiteral("Nenhuma ação sugerida"))
            << nome;
    // The chain's subtitles come from the adapter before any probe runs: its own address, the
    // router, nothing for the third node and a fixed echo target for the fourth.
    const auto& nos = Achar<TUICadeia>("cadeia")->Nos();
    ASSERT_EQ(nos.size(), 5u);
    EXPECT_EQ(nos[0].Sub, QStringLiteral("192.168.0.20"));
    EXPECT_EQ(nos[1].Sub, Gateway);
    EXPECT_EQ(nos[2].Sub, QString());
    EXPECT_EQ(nos[3].Sub, QStringLiteral("8.8.8.8"));
    for (const TNoCadeia& no : nos)
        EXPECT_EQ(no.Estado, ueNenhum);
    // The speed tab is the one selected when the page opens.
    EXPECT_TRUE(Achar<QWidget>("abaVelocidade")->isVisible());
    EXPECT_FALSE(Achar<QWidget>("abaDetalhes")->isVisible());
}

// One verdict case: Preparar breaks one thing in the healthy network or adapter, and the other
// fields are what the warning and its two action buttons must show. In every case an action code
// of 0 goes with an empty caption and a hidden button.
struct TCasoVeredito
{
    const char* Nome;
    std::function<void(NiceMock<TSondasFalsas>&, TAdaptador&)> Preparar;
    TUIEstado Estado;
    QString Titulo;
    int Acao1;
    int Acao2;
    QString Legenda1;
    QString Legenda2;
};

TEST_F(PaginaDiagnostico, CadaVereditoComSeusBotoes)
{
    // Makes echoes to one address time out; gmock tries the newest ON_CALL first, so this wins
    // over RedeSaudavel's catch-all for that address only.
    const auto semEco = [](NiceMock<TSondasFalsas>& ASondas, const QString& AIP) {
        ON_CALL(ASondas, EcoIPv4(AIP, _, _)).WillByDefault(Return(Eco({}, 0, StatusTempoEsgotado)));
    };
    const std::vector<TCasoVeredito> casos{
        {"tudo bem", [](NiceMock<TSondasFalsas>&, TAdaptador&) {}, ueOk, QStringLiteral("Tudo funcionando"), 0, 0,
         {}, {}},
        {"sem IP", [](NiceMock<TSondasFalsas>&, TAdaptador& APlaca) { APlaca.IPs.clear(); }, ueFalha,
         QStringLiteral("A placa não recebeu um IP válido"), 2, 1, QStringLiteral("Voltar para IP automático"),
         QStringLiteral("Revisar configuração")},
        {"desconectada", [](NiceMock<TSondasFalsas>&, TAdaptador& APlaca) { APlaca.Conectado = false; }, ueFalha,
         QStringLiteral("A placa de rede está desconectada"), 6, 0, QStringLiteral("Testar de novo"), {}},
        {"roteador", [&](NiceMock<TSondasFalsas>& ASondas, TAdaptador&) { semEco(ASondas, Gateway); }, ueFalha,
         QStringLiteral("O computador não alcança o roteador"), 1, 2, QStringLiteral("Revisar configuração"),
         QStringLiteral("Voltar para IP automático")},
        {"internet",
         [&](NiceMock<TSondasFalsas>& ASondas, TAdaptador&) {
             // Both public echo targets and the HTTP probe fail together, while the router still
             // answers.
             semEco(ASondas, QStringLiteral("8.8.8.8"));
             semEco(ASondas, QStringLiteral("1.1.1.1"));
             ON_CALL(ASondas, TestarHttp()).WillByDefault(Return(TResultadoTempo{false, -1}));
         },
         ueFalha, QStringLiteral("O roteador responde, mas a internet não"), 6, 0, QStringLiteral("Testar de novo"),
         {}},
        {"nomes, DNS automático",
         [](NiceMock<TSondasFalsas>& ASondas, TAdaptador&) {
             ON_CALL(ASondas, ConsultarDns(_, _, _)).WillByDefault(Return(TResultadoTempo{false, -1}));
             ON_CALL(ASondas, ResolverNome(_)).WillByDefault(Return(TResultadoTempo{false, -1}));
         },
         ueAviso, QStringLiteral("A internet funciona, mas os sites não abrem pelo nome"), 3, 5,
         QStringLiteral("Trocar DNS"), QStringLiteral("Usar Cloudflare (1.1.1.1)")},
        {"nomes, DNS à mão",
         [](NiceMock<TSondasFalsas>& ASondas, TAdaptador& APlaca) {
             // DnsManual is the only difference from the previous case, and it changes only the
             // second action and its caption.
             APlaca.DnsManual = true;
             ON_CALL(ASondas, ConsultarDns(_, _, _)).WillByDefault(Return(TResultadoTempo{false, -1}));
             ON_CALL(ASondas, ResolverNome(_)).WillByDefault(Return(TResultadoTempo{false, -1}));
         },
         ueAviso, QStringLiteral("A internet funciona, mas os sites não abrem pelo nome"), 3, 4,
         QStringLiteral("Trocar DNS"), QStringLiteral("Usar DNS automático")},
    };
    // Each case starts again from RedeSaudavel, a fresh adapter and a fresh page, so its one break
    // is the only fault present.
    for (const TCasoVeredito& caso : casos)
    {
        SCOPED_TRACE(caso.Nome);
        // Also clears the previous case's overrides, through VerifyAndClear.
        RedeSaudavel();
        TAdaptador placa = AdaptadorFalso(QStringLiteral("Cabo"), 2, QStringLiteral("192.168.0.20"));
        caso.Preparar(*FSondas, placa);
        DefinirPlaca(placa);
        Abrir();
        TestarEEsperar();
        EXPECT_EQ(Aviso()->Estado(), caso.Estado);
        EXPECT_EQ(Aviso()->RotuloTitulo()->Texto(), caso.Titulo);
        EXPECT_EQ(FPagina->Acao1(), caso.Acao1);
        EXPECT_EQ(FPagina->Acao2(), caso.Acao2);
        EXPECT_EQ(Botao("btnAcao1")->isVisible(), !caso.Legenda1.isEmpty());
        EXPECT_EQ(Botao("btnAcao2")->isVisible(), !caso.Legenda2.isEmpty());
        EXPECT_EQ(Botao("btnAcao1")->Caption(), caso.Legenda1);
        EXPECT_EQ(Botao("btnAcao2")->Caption(), caso.Legenda2);
        // Hidden or not, each button's accessible name is its caption, or the fixed "nothing
        // suggested" text when it has none.
        for (const auto& [nome, legenda] : {std::pair{"btnAcao1", caso.Legenda1}, std::pair{"btnAcao2", caso.Legenda2}})
            EXPECT_EQ(QAccessible::queryAccessibleInterface(Botao(nome))->text(QAccessible::Name),
                      legenda.isEmpty() ? QStringLiteral("Nenhuma ação sugerida") : legenda)
                << nome;
        // The test button is enabled again after every verdict, passing or failing.
        EXPECT_TRUE(Botao("btnTestar")->isEnabled());
    }
}

TEST_F(PaginaDiagnostico, DesconectadaDeixaORestoSemTeste)
{
    TAdaptador placa = AdaptadorFalso(QStringLiteral("Cabo"), 2, QStringLiteral("192.168.0.20"));
    placa.Conectado = false;
    DefinirPlaca(placa);
    Abrir();
    TestarEEsperar();
    const auto& nos = Achar<TUICadeia>("cadeia")->Nos();
    ASSERT_EQ(nos.size(), 5u);
    // The disconnected adapter fails its own node with no time, and every later node keeps the
    // untested state and its label.
    EXPECT_EQ(nos[0].Estado, ueFalha);
    EXPECT_EQ(nos[0].Tempo, QString());
    for (std::size_t i = 1; i < nos.size(); ++i)
    {
        EXPECT_EQ(nos[i].Estado, ueNenhum) << i;
        EXPECT_EQ(TUICadeia::PalavraEstado(nos[i].Estado), QStringLiteral("Não testado"));
    }
}

TEST_F(PaginaDiagnostico, TemposNosConectores)
{
    Abrir();
    TestarEEsperar();
    const auto& nos = Achar<TUICadeia>("cadeia")->Nos();
    // The adapter node never carries a time; the router's 2 ms from RedeSaudavel shows on the
    // second node.
    EXPECT_EQ(nos[0].Tempo, QString());
    EXPECT_EQ(nos[1].Tempo, QStringLiteral("2 ms"));
    EXPECT_EQ(nos[1].Estado, ueOk);
    EXPECT_EQ(nos[4].Estado, ueOk);

    // The changed default only affects the next run, which turns the router node into a failure
    // without a time.
    ON_CALL(*FSondas, EcoIPv4(Gateway, _, _)).WillByDefault(Return(Eco({}, 0, StatusTempoEsgotado)));
    TestarEEsperar();
    EXPECT_EQ(nos[1].Estado, ueFalha);
    EXPECT_EQ(nos[1].Tempo, QStringLiteral("sem resposta"));
}

TEST_F(PaginaDiagnostico, SegundoCliqueNaoComecaOutroTeste)
{
    // Counts router echoes from whatever thread sends them, to show how many probes one run makes.
    std::atomic<int> ecosDoRoteador = 0;
    ON_CALL(*FSondas, EcoIPv4(Gateway, _, _)).WillByDefault(Invoke([&](const QString& AIP, uint32_t, uint8_t) {
        ++ecosDoRoteador;
        return Eco(AIP, 2);
    }));
    Abrir();
    QTest::mouseClick(Botao("btnTestar"), Qt::LeftButton);
    // The button is disabled right after the first click; the second click, a direct Testar and
    // AoPedirDiagnostico all arrive while that run is going.
    EXPECT_FALSE(Botao("btnTestar")->isEnabled());
    QTest::mouseClick(Botao("btnTestar"), Qt::LeftButton);
    FPagina->Testar();
    FPagina->AoPedirDiagnostico();
    // The in-progress title is still shown, so none of the extra requests ended or replaced the
    // first run.
    EXPECT_EQ(Aviso()->RotuloTitulo()->Texto(), QStringLiteral("Testando a sua conexão…"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !FPagina->Testando(); }));
    // A short pause lets any stray probe arrive before the count is taken.
    QTest::qWait(30);
    const int porTeste = ecosDoRoteador.load();
    ASSERT_GT(porTeste, 0);

    // A second test once the first ended probes the router the same number of times again.
    TestarEEsperar();
    // Exactly double shows that the repeated requests added no probes to the first run.
    EXPECT_EQ(ecosDoRoteador.load(), 2 * porTeste);
}

TEST_F(PaginaDiagnostico, SemPlacaNaoTesta)
{
    DefinirPlaca(std::nullopt);
    Abrir();
    // With no adapter, Testar returns without starting and the table and subtitles stay empty.
    FPagina->Testar();
    EXPECT_FALSE(FPagina->Testando());
    EXPECT_TRUE(Botao("btnTestar")->isEnabled());
    EXPECT_EQ(Achar<TUITabela>("tabelaPlaca")->Count(), 0);
    const auto& nos = Achar<TUICadeia>("cadeia")->Nos();
    EXPECT_EQ(nos[0].Sub, QString());
    EXPECT_EQ(nos[1].Sub, QString());
}

TEST_F(PaginaDiagnostico, TrocaDePlacaDuranteOTeste)
{
    std::mutex trava;
    std::condition_variable condicao;
    bool solto = false;
    // The router echo blocks until solto is set, holding the run just after the adapter node has
    // passed.
    ON_CALL(*FSondas, EcoIPv4(Gateway, _, _)).WillByDefault(Invoke([&](const QString& AIP, uint32_t, uint8_t) {
        std::unique_lock espera(trava);
        condicao.wait_for(espera, std::chrono::seconds(10), [&] { return solto; });
        return Eco(AIP, 2);
    }));
    Abrir();
    QTest::mouseClick(Botao("btnTestar"), Qt::LeftButton);
    ASSERT_TRUE(FPagina->Testando());
    // Waits until the adapter node is done, so the adapter change lands in the middle of the run.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Achar<TUICadeia>("cadeia")->Nos()[0].Estado == ueOk; }));

    DefinirPlaca(AdaptadorFalso(QStringLiteral("Wi-Fi"), 3, QStringLiteral("10.0.0.7")));
    FPagina->AoMudarAdaptador();
    const auto& nos = Achar<TUICadeia>("cadeia")->Nos();
    EXPECT_EQ(nos[0].Sub, QStringLiteral("192.168.0.20")) << "the running test's own result keeps its target";
    // The router node and the details table already follow the new adapter while the running
    // test's own node keeps its old target.
    EXPECT_EQ(nos[1].Sub, QStringLiteral("10.0.0.1"));
    EXPECT_EQ(Achar<TUITabela>("tabelaPlaca")->Linha(0)->Celulas.at(1), QStringLiteral("Wi-Fi"));
    // The button stays disabled and Testar does not start another run while the first one is held.
    EXPECT_FALSE(Botao("btnTestar")->isEnabled());
    FPagina->Testar();
    EXPECT_TRUE(FPagina->Testando());

    {
        // Set under the lock, so the echo's wait predicate cannot miss it.
        std::lock_guard liberar(trava);
        solto = true;
    }
    condicao.notify_all();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !FPagina->Testando(); }));
    EXPECT_TRUE(Botao("btnTestar")->isEnabled());
    EXPECT_EQ(Aviso()->RotuloTitulo()->Texto(), QStringLiteral("Tudo funcionando"));
}

TEST_F(PaginaDiagnostico, AcoesDoAviso)
{
    // Router unreachable: "Revisar configuração" and "Voltar para IP automático".
    ON_CALL(*FSondas, EcoIPv4(Gateway, _, _)).WillByDefault(Return(Eco({}, 0, StatusTempoEsgotado)));
    Abrir();
    TestarEEsperar();
    QTest::mouseClick(Botao("btnAcao1"), Qt::LeftButton);
    // For the router verdict the first button navigates the main window to the IP settings page,
    // once.
    ASSERT_EQ(FJanela.Navegacoes.size(), 1u);
    EXPECT_EQ(FJanela.Navegacoes.back(), pgConfigIP);

    // The wizard was cancelled: nothing applied, no new test.
    FJanela.Aplicou = false;
    QTest::mouseClick(Botao("btnAcao2"), Qt::LeftButton);
    ASSERT_EQ(FJanela.Aplicacoes.size(), 1u);
    // The second button asks for an automatic configuration of the whole adapter, with no profile
    // name.
    EXPECT_TRUE(FJanela.Aplicacoes.back().Config.Igual(TConfigIP::Automatica()));
    EXPECT_FALSE(FJanela.Aplicacoes.back().ApenasDns);
    EXPECT_TRUE(FJanela.Aplicacoes.back().NomePerfil.isEmpty());
    EXPECT_FALSE(FPagina->Testando());

    // Applied: the page tests again.
    FJanela.Aplicou = true;
    QTest::mouseClick(Botao("btnAcao2"), Qt::LeftButton);
    EXPECT_EQ(FJanela.Aplicacoes.size(), 2u);
    // An applied change starts a new test within the click itself.
    EXPECT_TRUE(FPagina->Testando());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !FPagina->Testando(); }));

    // Names fail on a fixed address with DNS by hand: the router becomes the only DNS.
    RedeSaudavel();
    ON_CALL(*FSondas, ConsultarDns(_, _, _)).WillByDefault(Return(TResultadoTempo{false, -1}));
    ON_CALL(*FSondas, ResolverNome(_)).WillByDefault(Return(TResultadoTempo{false, -1}));
    TAdaptador fixa = AdaptadorFalso(QStringLiteral("Cabo"), 2, QStringLiteral("192.168.0.20"), true, false);
    fixa.DnsManual = true;
    fixa.Dns = {QStringLiteral("10.9.9.9")};
    DefinirPlaca(fixa);
    // AoMudarAdaptador makes the page read the new adapter before the next test.
    FPagina->AoMudarAdaptador();
    FJanela.Aplicou = false;
    TestarEEsperar();
    // Asserted so the click below is known to run this action, the one captioned "Usar DNS
    // automático" in the verdict table.
    ASSERT_EQ(FPagina->Acao2(), 4);
    QTest::mouseClick(Botao("btnAcao2"), Qt::LeftButton);
    ASSERT_EQ(FJanela.Aplicacoes.size(), 3u);
    const TConfigIP& config = FJanela.Aplicacoes.back().Config;
    EXPECT_EQ(config.Modo, miManual);
    EXPECT_FALSE(config.DnsAutomatico);
    EXPECT_EQ(config.Dns1, Gateway);
    EXPECT_TRUE(config.Dns2.isEmpty());
    // Only the DNS part is applied, on top of the manual address mode.
    EXPECT_TRUE(FJanela.Aplicacoes.back().ApenasDns);
    QTest::mouseClick(Botao("btnAcao1"), Qt::LeftButton);
    // The first button, "Trocar DNS" for this verdict, goes to the DNS page.
    EXPECT_EQ(FJanela.Navegacoes.back(), pgDns);
}

// ---------------------------------------------------------------------------------------
// Adapter details

TEST_F(PaginaDiagnostico, DetalhesAtualizadosAoAbrirAAba)
{
    // Row 12 shows the first counter as a size and row 14 shows the third.
    FInventario->Contadores = {1000, 20, 3, true};
    Abrir();
    auto* abas = Achar<TUIAbas>("abas");
    auto* tabela = Achar<TUITabela>("tabelaPlaca");
    // Fifteen rows while counters can be read and twelve when not, so the counter rows are the
    // last three.
    ASSERT_EQ(tabela->Count(), 15);
    EXPECT_EQ(tabela->Linha(0)->Celulas, (QStringList{QStringLiteral("Nome"), QStringLiteral("Cabo")}));
    EXPECT_EQ(tabela->Linha(12)->Celulas.at(1), QStringLiteral("1000 B"));

    // The table shows the moment of its refresh: selecting the tab reads the counters again.
    FInventario->Contadores = {2048, 20, 5, true};
    // New counters alone do not touch the table; it keeps the values of its last refresh.
    EXPECT_EQ(tabela->Linha(12)->Celulas.at(1), QStringLiteral("1000 B"));
    // Clicks inside the tab's own rectangle, so the switch goes through the tab bar's mouse
    // handling.
    QTest::mouseClick(abas, Qt::LeftButton, {}, abas->RetanguloAba(TPaginaDiagnostico::abDetalhes).center());
    EXPECT_EQ(abas->Indice(), TPaginaDiagnostico::abDetalhes);
    EXPECT_TRUE(Achar<QWidget>("abaDetalhes")->isVisible());
    EXPECT_FALSE(Achar<QWidget>("abaVelocidade")->isVisible());
    EXPECT_EQ(tabela->Linha(12)->Celulas.at(1), QStringLiteral("2 KB"));
    EXPECT_EQ(tabela->Linha(14)->Celulas.at(1), QStringLiteral("5"));

    // Counters that cannot be read leave their rows out.
    FInventario->Contadores = {};
    // Refreshing on an adapter change rebuilds the table as well, here without the counter rows.
    FPagina->AoMudarAdaptador();
    EXPECT_EQ(tabela->Count(), 12);
}

TEST_F(PaginaDiagnostico, AbasDePingEDeRota)
{
    Abrir();
    auto* abas = Achar<TUIAbas>("abas");
    // Each click shows only that tab's panel and hides the other one.
    for (const int aba : {TPaginaDiagnostico::abPing, TPaginaDiagnostico::abRota})
    {
        QTest::mouseClick(abas, Qt::LeftButton, {}, abas->RetanguloAba(aba).center());
        EXPECT_EQ(abas->Indice(), aba);
        EXPECT_EQ(Achar<QWidget>("abaPing")->isVisible(), aba == TPaginaDiagnostico::abPing);
        EXPECT_EQ(Achar<QWidget>("abaRota")->isVisible(), aba == TPaginaDiagnostico::abRota);
    }
    auto* familia = Achar<QComboBox>("cbbFamiliaPing");
    ASSERT_EQ(familia->count(), 3);
    EXPECT_EQ(familia->itemText(0), QStringLiteral("Automático"));
    EXPECT_EQ(familia->itemText(2), QStringLiteral("IPv6"));
    EXPECT_EQ(Botao("btnRota")->Caption(), QStringLiteral("Rastrear"));
    EXPECT_EQ(Botao("btnPing")->Caption(), QStringLiteral("Iniciar"));
    // The ping timer stays idle until a run is started.
    EXPECT_FALSE(Achar<QTimer>("timerPing")->isActive());
}

// ---------------------------------------------------------------------------------------
// The speed test

TEST_F(PaginaDiagnostico, VelocidadePorFasesESalvaNoHistorico)
{
    // The latency report carries no figure, the first download report only changes the status, and
    // the second sets a figure that shows rounded to one place.
    FMedidor->Passos = {{QStringLiteral("latencia"), 0},
                        {QStringLiteral("download"), 0},
                        {QStringLiteral("download"), 42.46},
                        {QStringLiteral("upload"), 7.5}};
    // The fourth field is true here and false in the partial and failed results below, and only
    // this result is saved.
    FMedidor->Resultado = {100.04, 9.96, 23, true, {}};
    Abrir();
    // Starts on another tab to check that measuring switches back to the speed tab.
    Achar<TUIAbas>("abas")->DefinirIndice(TPaginaDiagnostico::abDetalhes);
    // Called directly; the status and the placeholders are set before any step is released.
    FPagina->MedirVelocidade();
    EXPECT_EQ(Achar<TUIAbas>("abas")->Indice(), TPaginaDiagnostico::abVelocidade);
    EXPECT_TRUE(FPagina->MedindoVelocidade());
    EXPECT_EQ(Botao("btnVelocidade")->Caption(), QStringLiteral("Parar"));
    EXPECT_EQ(Texto("lblVelStatus"), QStringLiteral("Medindo a latência…"));
    for (const char* figura : {"lblDownload", "lblUpload", "lblLatencia"})
        EXPECT_EQ(Texto(figura), QStringLiteral("…"));
    // Asking again while it runs starts nothing.
    FPagina->MedirVelocidade();
    FPagina->AoPedirVelocidade();

    FMedidor->Soltar(2); // the latency phase changes nothing
    EsperarStatus(QStringLiteral("Medindo o download…"));
    EXPECT_EQ(Texto("lblDownload"), QStringLiteral("…"));
    FMedidor->Soltar();
    // 42.46 shows as 42.5.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Texto("lblDownload") == QStringLiteral("42.5"); }));
    FMedidor->Soltar();
    EsperarStatus(QStringLiteral("Medindo o upload…"));
    FMedidor->Soltar();
    // The final status takes its time from the pinned clock.
    EsperarStatus(QStringLiteral("Medido às 10:30"));

    EXPECT_FALSE(FPagina->MedindoVelocidade());
    // A single call shows the repeated requests started no second measurement.
    EXPECT_EQ(FMedidor->Chamadas.load(), 1);
    // 100.04 and 9.96 show as 100.0 and 10.0, while the history below keeps full precision.
    EXPECT_EQ(Texto("lblDownload"), QStringLiteral("100.0"));
    EXPECT_EQ(Texto("lblUpload"), QStringLiteral("10.0"));
    EXPECT_EQ(Texto("lblLatencia"), QStringLiteral("23"));
    EXPECT_EQ(Botao("btnVelocidade")->Caption(), QStringLiteral("Medir de novo"));
    EXPECT_EQ(Texto("lblDaPara"), QStringLiteral("✓ Vídeos em 4K e chamadas de vídeo\n✓ Jogos online (latência "
                                                 "baixa)\n✓ Enviar arquivos e transmitir vídeo"));
    const auto testes = FContexto->Velocidades->Listar();
    ASSERT_EQ(testes.size(), 1u);
    EXPECT_EQ(testes[0].Placa, QStringLiteral("Cabo"));
    EXPECT_DOUBLE_EQ(testes[0].DownloadMbps, 100.04);
    EXPECT_EQ(testes[0].LatenciaMs, 23);
    // The history button and the average line are recomputed from the saved rows.
    EXPECT_EQ(Botao("btnHistorico")->Caption(), QStringLiteral("Ver histórico (1)"));
    EXPECT_EQ(Texto("lblMediaVel"),
              QStringLiteral("Média de 1 teste(s): 100.0 Mbps de download · 10.0 Mbps de upload · 23 ms"));
}

TEST_F(PaginaDiagnostico, PararDuranteAMedicao)
{
    FMedidor->Passos = {{QStringLiteral("latencia"), 0}, {QStringLiteral("download"), 30}, {QStringLiteral("upload"), 5}};
    // What the cancelled measurement returns: download and latency known, upload 0, which shows as
    // the dash.
    FMedidor->Parcial = {30, 0, 12, false, {}};
    Abrir();
    QTest::mouseClick(Botao("btnVelocidade"), Qt::LeftButton);
    // Two releases play the latency and the 30 Mbps download reports.
    FMedidor->Soltar(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Texto("lblDownload") == QStringLiteral("30.0"); }));

    // The second click on the same button stops: "Parando…" appears at once, and the final status
    // only once Medir returns.
    QTest::mouseClick(Botao("btnVelocidade"), Qt::LeftButton);
    EXPECT_EQ(Texto("lblVelStatus"), QStringLiteral("Parando…"));
    EsperarStatus(QStringLiteral("Medição interrompida."));
    EXPECT_EQ(Texto("lblDownload"), QStringLiteral("30.0"));
    EXPECT_EQ(Texto("lblUpload"), Traco);
    EXPECT_EQ(Texto("lblLatencia"), QStringLiteral("12"));
    EXPECT_EQ(Botao("btnVelocidade")->Caption(), QStringLiteral("Medir de novo"));
    // An interrupted measurement is not saved, so the history caption has no count and the average
    // line is empty.
    EXPECT_TRUE(FContexto->Velocidades->Listar().empty());
    EXPECT_EQ(Botao("btnHistorico")->Caption(), QStringLiteral("Ver histórico"));
    EXPECT_EQ(Texto("lblMediaVel"), QString());
}

TEST_F(PaginaDiagnostico, TesteQueFalhaNaoSalvaNada)
{
    // A failed result with an error text; every figure becomes the dash and the status is a fixed
    // sentence, not that error text.
    FMedidor->Resultado = {0, 0, 0, false, QStringLiteral("Could not resolve host")};
    Abrir();
    QTest::mouseClick(Botao("btnVelocidade"), Qt::LeftButton);
    // With no steps one release would do; SoltarTudo only lets the return through.
    FMedidor->SoltarTudo();
    EsperarStatus(QStringLiteral("Não foi possível falar com o servidor de teste."));
    for (const char* figura : {"lblDownload", "lblUpload", "lblLatencia"})
        EXPECT_EQ(Texto(figura), Traco) << figura;
    EXPECT_TRUE(FContexto->Velocidades->Listar().empty());
    EXPECT_EQ(Texto("lblDaPara"), QStringLiteral("Meça a velocidade para saber o que a sua conexão aguenta."));
}

TEST_F(PaginaDiagnostico, PaginaDestruidaParaOTeste)
{
    FMedidor->Passos = {{QStringLiteral("latencia"), 0}};
    Abrir();
    QTest::mouseClick(Botao("btnVelocidade"), Qt::LeftButton);
    // Destroyed while Medir waits at its first step with nothing released, so it can only end
    // through the cancel check or its time bound.
    FPagina.reset();
    // The test sees the stop and returns; its late result reaches nobody.
    ASSERT_TRUE(QTest::qWaitFor([&] { return FMedidor->Chamadas.load() == 1; }));
    QTest::qWait(30);
    EXPECT_TRUE(FContexto->Velocidades->Listar().empty());
}

// ---------------------------------------------------------------------------------------
// Continuous ping and route trace

/// @brief The ping and route tabs against probes the test scripts: addresses resolve as
/// typed (names through Nomes), echoes with the default TTL are the ping's and wait at the
/// gate, echoes with a short TTL are hops answered by Saltos.
class FerramentasDiagnostico : public PaginaDiagnostico
{
protected:
    void SetUp() override
    {
        PaginaDiagnostico::SetUp();
        ON_CALL(*FSondas, Resolver(_, _)).WillByDefault(Invoke([this](const QString& AHost, TFamiliaIP AFamilia) {
            // A typed address resolves only in its own family.
            const bool ipv6 = AHost.contains(u':');
            // Any colon marks an IPv6 literal. With fiAutomatico an IPv4 literal resolves and an
            // IPv6 literal does not, since the comparison needs fiIPv6 exactly.
            if (ipv6 || IPValido(AHost))
                return ipv6 == (AFamilia == fiIPv6) ? Endereco(AHost, ipv6) : TEnderecoIP{};
            // Names resolve only through Nomes and only as IPv4; an unknown name gives an empty
            // address, which the bad-target tests rely on.
            const QString ip = Nomes.value(AHost);
            return !ip.isEmpty() && AFamilia == fiIPv4 ? Endereco(ip, false) : TEnderecoIP{};
        }));
        ON_CALL(*FSondas, NomeDoEndereco(_)).WillByDefault(Invoke([this](const TEnderecoIP& AEndereco) {
            // Reverse lookups answer from Reversos, empty for addresses not listed.
            return Reversos.value(AEndereco.Texto);
        }));
        ON_CALL(*FSondas, EcoIPv4(_, _, _)).WillByDefault(Invoke([this](const QString& AIP, uint32_t, uint8_t ATtl) {
            // TtlPadrao tells a ping echo from a route hop: any other TTL goes to Saltos without
            // touching the gate or the script.
            if (ATtl != TtlPadrao)
                return Saltos(AIP, ATtl);
            // The gate is passed before taking FTrava, so a held echo never blocks Ecos or
            // AlvosPing on the test thread.
            FPortao->Passar();
            std::lock_guard trava(FTrava);
            FAlvosPing << AIP;
            // Scripted times are consumed in order, 1 ms once the script runs out, and a negative
            // time stands for a lost packet: the script {10, -1, 30} gives an answer, a timeout,
            // then another answer.
            const int ms = FEcos.empty() ? 1 : FEcos.front();
            if (!FEcos.empty())
                FEcos.erase(FEcos.begin());
            return ms < 0 ? Eco({}, 0, StatusTempoEsgotado) : Eco(AIP, static_cast<uint32_t>(ms));
        }));
    }

    void AbrirAba(int AAba)
    {
        Abrir();
        Achar<TUIAbas>("abas")->DefinirIndice(AAba);
        // Ticks as fast as the loop turns: the gate, not the clock, paces the echoes.
        Achar<QTimer>("timerPing")->setInterval(1);
    }

    // Replaces the rest of the script under the lock, because the echo lambda reads it from probe
    // threads.
    void Ecos(std::vector<int> AMs)
    {
        std::lock_guard trava(FTrava);
        FEcos = std::move(AMs);
    }

    QStringList AlvosPing()
    {
        std::lock_guard trava(FTrava);
        return FAlvosPing;
    }

    // One value per echo the chart counted, -1 for a lost one, in the same form as the scripts the
    // ping cases compare it with.
    const std::vector<int>& Barras() { return Achar<TUIGraficoPing>("graficoPing")->Valores(); }

    /// Lets one echo through and waits for its bar.
    void Responder()
    {
        const std::size_t antes = Barras().size();
        FPortao->Soltar();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Barras().size() == antes + 1; }));
    }

    void Clicar(const char* ABotao) { QTest::mouseClick(Botao(ABotao), Qt::LeftButton); }

    // Copies every row's cells, so later changes to the table do not alter what was read.
    std::vector<QStringList> Linhas()
    {
        std::vector<QStringList> linhas;
        auto* tabela = Achar<TUITabela>("tabelaRota");
        for (int i = 0; i < tabela->Count(); ++i)
            linhas.push_back(tabela->Linha(i)->Celulas);
        return linhas;
    }

    // Clicking btnRota while a trace runs stops it instead of starting a new one.
    void Rastrear(const QString& AAlvo)
    {
        Achar<TUIEdit>("edtRota")->setText(AAlvo);
        Clicar("btnRota");
    }

    /// Waits for the trace to end and for every probe already sent to have come back.
    void EsperarRota()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !FPagina->Rastreando(); }));
        QThreadPool::globalInstance()->waitForDone(10000);
        // Results queued by probes that finished during the pool wait are delivered here, so late
        // rows would show up in Linhas.
        QCoreApplication::processEvents();
    }

    /// Saves the report through the dialogs as AArquivo and returns what was written.
    QString Exportar(const char* ABotao, const QString& AArquivo, QString* ASugerido = nullptr)
    {
        // The path is fixed beforehand; the dialog callback records the page's suggested name
        // before replacing the selection with it.
        const QString caminho = FPasta.filePath(AArquivo);
        {
            // Answers, while it lives, the modals the click opens: the file dialog through
            // Responder and a message box through its botaoNao button.
            TRoteiroModais roteiro;
            roteiro.Responder([caminho, ASugerido](QWidget* AJanela) {
                auto* dialogo = qobject_cast<QFileDialog*>(AJanela);
                ASSERT_NE(dialogo, nullptr);
                if (ASugerido)
                    *ASugerido = QFileInfo(dialogo->selectedFiles().value(0)).fileName();
                dialogo->selectFile(caminho);
                static_cast<QDialog*>(dialogo)->accept();
            });
            roteiro.Clicar("botaoNao");
            Clicar(ABotao);
        }
        QFile arquivo(caminho);
        EXPECT_TRUE(arquivo.open(QIODevice::ReadOnly)) << caminho.toStdString();
        return QString::fromUtf8(arquivo.readAll());
    }

    QHash<QString, QString> Nomes;
    QHash<QString, QString> Reversos;
    // By default every hop times out; route tests replace this before starting a trace.
    std::function<TResultadoPing(const QString& AIP, int ATtl)> Saltos = [](const QString&, int) {
        return Eco({}, 0, StatusTempoEsgotado);
    };

private:
    std::mutex FTrava;
    std::vector<int> FEcos;
    // Ping targets in send order, guarded by FTrava like FEcos.
    QStringList FAlvosPing;
};

TEST_F(FerramentasDiagnostico, PingNasTresFormasDaEstatistica)
{
    struct TCaso
    {
        const char* Nome;
        std::vector<int> Ms;
        QString Linha;
    };
    // Minimum, average and maximum cover answered echoes only and loss is the share of -1 entries:
    // 10 and 30 average to 20, and 2 lost out of 4 is 50%.
    const std::vector<TCaso> casos{
        {"tudo perdido", {-1, -1, -1}, QStringLiteral("Nenhuma resposta · 3 pacotes perdidos (100%)")},
        {"misturado", {10, -1, 30, -1}, QStringLiteral("Mínimo 10 ms · Média 20 ms · Máximo 30 ms · Pacotes perdidos 50%")},
        {"uma resposta", {7}, QStringLiteral("Mínimo 7 ms · Média 7 ms · Máximo 7 ms · Pacotes perdidos 0%")},
    };
    for (const TCaso& caso : casos)
    {
        SCOPED_TRACE(caso.Nome);
        Ecos(caso.Ms);
        AbrirAba(TPaginaDiagnostico::abPing);
        EXPECT_EQ(Texto("lblPingStats"), QString());
        Clicar("btnPing");
        EXPECT_TRUE(FPagina->Pingando());
        EXPECT_EQ(Botao("btnPing")->Caption(), QStringLiteral("Parar"));
        // One release per scripted echo, each waiting for its bar before the next is let go.
        for (std::size_t i = 0; i < caso.Ms.size(); ++i)
            Responder();
        // Stopped before any further echo is released, so the bars match the script exactly.
        Clicar("btnPing");
        EXPECT_FALSE(FPagina->Pingando());
        EXPECT_EQ(Botao("btnPing")->Caption(), QStringLiteral("Iniciar"));
        EXPECT_EQ(Barras(), caso.Ms);
        EXPECT_EQ(Texto("lblPingStats"), caso.Linha);
        // Releases any echo still held so nothing is in flight, then swaps in a fresh gate whose
        // counts start at zero for the next case; the echo lambda reads FPortao each time, so it
        // uses the new one.
        FPortao->Soltar(1000);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !FPagina->EcoEmVoo(); }));
        FPortao = std::make_shared<TPortao>();
    }
}

TEST_F(FerramentasDiagnostico, RespostaDepoisDePararNaoConta)
{
    Ecos({12, 40});
    AbrirAba(TPaginaDiagnostico::abPing);
    Clicar("btnPing");
    Responder();
    // The second echo has reached the gate and is in flight when the run stops.
    ASSERT_TRUE(QTest::qWaitFor([&] { return FPortao->Chegadas == 2; }));
    Clicar("btnPing");
    EXPECT_TRUE(FPagina->EcoEmVoo());
    FPortao->Soltar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FPagina->EcoEmVoo(); }));
    // The 40 ms answer came after the stop and is left out of both the bars and the statistics.
    EXPECT_EQ(Barras(), std::vector<int>{12});
    EXPECT_EQ(Texto("lblPingStats"), QStringLiteral("Mínimo 12 ms · Média 12 ms · Máximo 12 ms · Pacotes perdidos 0%"));
}

TEST_F(FerramentasDiagnostico, EcoDeAntesDeRecomecarNaoEntraNaNovaExecucao)
{
    Ecos({99, 5});
    AbrirAba(TPaginaDiagnostico::abPing);
    Clicar("btnPing");
    // The first run's echo, scripted at 99 ms, is held at the gate.
    ASSERT_TRUE(QTest::qWaitFor([&] { return FPortao->Chegadas == 1; }));
    // Stopped and started again while that echo is still held.
    Clicar("btnPing");
    Clicar("btnPing");
    FPortao->Soltar();
    // The new run's next echo leaves only once the old one has come back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return FPortao->Chegadas == 2; }));
    // The old echo has come back and consumed its 99 ms, yet added nothing to the new run.
    EXPECT_TRUE(Barras().empty());
    EXPECT_EQ(Texto("lblPingStats"), QString());
    Responder();
    EXPECT_EQ(Barras(), std::vector<int>{5});
}

TEST_F(FerramentasDiagnostico, EcoLentoPulaTiquesEmVezDeSobrepor)
{
    AbrirAba(TPaginaDiagnostico::abPing);
    int tiques = 0;
    // Counts timer ticks apart from the page's own handling.
    QObject::connect(Achar<QTimer>("timerPing"), &QTimer::timeout, [&] { ++tiques; });
    Clicar("btnPing");
    ASSERT_TRUE(QTest::qWaitFor([&] { return tiques >= 5; }));
    // Five ticks passed while an echo was held, yet only one was sent.
    EXPECT_EQ(FPortao->Chegadas, 1);
    Responder();
    ASSERT_TRUE(QTest::qWaitFor([&] { return FPortao->Chegadas == 2; }));
    // The second echo stays held at the gate; TearDown releases it.
    Clicar("btnPing");
}

TEST_F(FerramentasDiagnostico, DestinoMudadoNoMeioValeParaOsEcosMasNaoParaORelatorio)
{
    Ecos({10, -1, 31});
    AbrirAba(TPaginaDiagnostico::abPing);
    // The ping box starts filled in and export stays hidden until a run stops.
    EXPECT_EQ(Achar<TUIEdit>("edtPing")->text(), QStringLiteral("8.8.8.8"));
    EXPECT_FALSE(Botao("btnExportarPing")->isVisible());
    Clicar("btnPing");
    // The first echo left with the first target; the next ones read the box again.
    Achar<TUIEdit>("edtPing")->setText(QStringLiteral(" 1.1.1.1 "));
    Responder();
    Responder();
    Responder();
    // Export stays hidden while the run is active.
    EXPECT_FALSE(Botao("btnExportarPing")->isVisible());
    Clicar("btnPing");
    ASSERT_TRUE(Botao("btnExportarPing")->isVisible());
    const QStringList alvos = AlvosPing();
    ASSERT_GE(alvos.size(), 3);
    EXPECT_EQ(alvos.mid(0, 3), (QStringList{QStringLiteral("8.8.8.8"), QStringLiteral("1.1.1.1"),
                                            QStringLiteral("1.1.1.1")}));

    QString sugerido;
    const QString html = Exportar("btnExportarPing", QStringLiteral("ping.html"), &sugerido);
    // The suggested name carries the pinned clock's date and minute.
    EXPECT_EQ(QFileInfo(sugerido).completeBaseName(), QStringLiteral("ping-20240506-1030"));
    EXPECT_TRUE(html.contains(QStringLiteral("<h1>Ping contínuo</h1>")));
    // The report names the target the run started with, not the one typed during it.
    EXPECT_TRUE(html.contains(QStringLiteral("<dt>Destino</dt><dd>8.8.8.8</dd>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<dt>Protocolo</dt><dd>Automático</dd>")));
    // One loss out of three samples shows as 33%.
    EXPECT_TRUE(html.contains(QStringLiteral("<dt>Pacotes perdidos</dt><dd>1 (33%)</dd>")));
    // The chart in the report is the same rendering GraficoDoPing gives for the bar values.
    EXPECT_TRUE(html.contains(QStringLiteral("<div class=\"grafico\">") + GraficoDoPing({10, -1, 31}) +
                              QStringLiteral("</div>")));
    // Each sample is a row with its clock time; a lost echo reads "sem resposta".
    EXPECT_TRUE(html.contains(QStringLiteral("<tr><td>10:30:15</td><td>sem resposta</td></tr>")));

    // A new run hides the export until it is stopped.
    Clicar("btnPing");
    EXPECT_FALSE(Botao("btnExportarPing")->isVisible());
}

TEST_F(FerramentasDiagnostico, ParadaSemAmostrasNaoOfereceExportar)
{
    AbrirAba(TPaginaDiagnostico::abPing);
    Clicar("btnPing");
    // Stopped while the first echo is still held, so no sample exists to export.
    ASSERT_TRUE(QTest::qWaitFor([&] { return FPortao->Chegadas == 1; }));
    Clicar("btnPing");
    EXPECT_FALSE(Botao("btnExportarPing")->isVisible());
}

TEST_F(FerramentasDiagnostico, AlvoRuimNoPingContaPerdaSemMandarNada)
{
    // Strict expectations: no echo of either family may be sent for any of these targets.
    EXPECT_CALL(*FSondas, EcoIPv4(_, _, _)).Times(0);
    EXPECT_CALL(*FSondas, EcoIPv6(_, _, _)).Times(0);
    // Empty, blank, an inner space, 300 characters, a label starting with a hyphen, and a name
    // Nomes does not know.
    for (const QString& alvo : {QString(), QStringLiteral("   "), QStringLiteral("8.8. 8.8"), QString(300, u'a'),
                                QStringLiteral("-x.example"), QStringLiteral("nada.invalid")})
    {
        SCOPED_TRACE(alvo.toStdString());
        AbrirAba(TPaginaDiagnostico::abPing);
        Achar<TUIEdit>("edtPing")->setText(alvo);
        Clicar("btnPing");
        // Even with nothing sent, losses keep being added; two bars show the run keeps ticking.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Barras().size() >= 2; }));
        Clicar("btnPing");
        EXPECT_EQ(Barras().front(), -1);
        EXPECT_TRUE(Texto("lblPingStats").startsWith(QStringLiteral("Nenhuma resposta · ")));
    }
}

TEST_F(FerramentasDiagnostico, RotaSaltoASaltoAteOAlvo)
{
    Nomes[QStringLiteral("google.com")] = QStringLiteral("142.250.0.1");
    Reversos[Gateway] = QStringLiteral("router.lan");
    Reversos[QStringLiteral("142.250.0.1")] = QStringLiteral("lhr.example");
    // TTLs 1 and 2 expire at routers on the way, 3 gets no answer, and from 4 on the target itself
    // answers, which ends the trace at four hops.
    Saltos = [](const QString& AIP, int ATtl) {
        EXPECT_EQ(AIP, QStringLiteral("142.250.0.1"));
        switch (ATtl)
        {
        case 1:
            return Eco(Gateway, 1, StatusTtlExpirou);
        case 2:
            return Eco(QStringLiteral("10.0.0.1"), 8, StatusTtlExpirou);
        case 3:
            return Eco({}, 0, StatusTempoEsgotado);
        default:
            return Eco(AIP, 20);
        }
    };
    AbrirAba(TPaginaDiagnostico::abRota);
    EXPECT_EQ(Achar<TUIEdit>("edtRota")->text(), QStringLiteral("google.com"));
    EXPECT_FALSE(Botao("btnExportarRota")->isVisible());
    Clicar("btnRota");
    EXPECT_TRUE(FPagina->Rastreando());
    EXPECT_EQ(Botao("btnRota")->Caption(), QStringLiteral("Parar"));
    EXPECT_FALSE(Botao("btnExportarRota")->isVisible());
    EsperarRota();
    // The router hop gets its reverse name and a marker, and a silent hop shows the dash for its
    // time.
    const std::vector<QStringList> esperadas{
        {QStringLiteral("1"), QStringLiteral("router.lan (192.168.0.1) — seu roteador"), QStringLiteral("1 ms")},
        {QStringLiteral("2"), QStringLiteral("10.0.0.1"), QStringLiteral("8 ms")},
        {QStringLiteral("3"), QStringLiteral("* sem resposta (normal em alguns roteadores)"), QStringLiteral("—")},
        {QStringLiteral("4"), QStringLiteral("lhr.example (142.250.0.1)"), QStringLiteral("20 ms")},
    };
    EXPECT_EQ(Linhas(), esperadas);
    auto* tabela = Achar<TUITabela>("tabelaRota");
    ASSERT_EQ(tabela->Count(), 4);
    // Only the row that reached the target is highlighted.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(tabela->Linha(i)->Destaque, i == 3) << i;
    EXPECT_EQ(Botao("btnRota")->Caption(), QStringLiteral("Rastrear"));
    ASSERT_TRUE(Botao("btnExportarRota")->isVisible());

    QString sugerido;
    const QString texto = Exportar("btnExportarRota", QStringLiteral("rota.txt"), &sugerido);
    EXPECT_EQ(QFileInfo(sugerido).completeBaseName(), QStringLiteral("rota-20240506-1030"));
    // The text report uses CRLF line ends.
    EXPECT_TRUE(texto.contains(QStringLiteral("Rota até o site\r\n===============\r\n")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Endereço:      142.250.0.1\r\n")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Placa de rede: Cabo\r\n")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Saltos:        4\r\n")));
    EXPECT_TRUE(texto.contains(QStringLiteral("4   lhr.example (142.250.0.1)")));
}

TEST_F(FerramentasDiagnostico, RotaParaDepoisDoSalto30)
{
    Nomes[QStringLiteral("longe.example")] = QStringLiteral("203.0.113.9");
    std::vector<int> ttls;
    // Every hop expires, so the target is never reached and the trace stops at its hop limit.
    Saltos = [&](const QString&, int ATtl) {
        ttls.push_back(ATtl);
        return Eco(QStringLiteral("10.9.0.%1").arg(ATtl), 3, StatusTtlExpirou);
    };
    AbrirAba(TPaginaDiagnostico::abRota);
    Rastrear(QStringLiteral("longe.example"));
    EsperarRota();
    const std::vector<QStringList> linhas = Linhas();
    ASSERT_EQ(linhas.size(), 30u);
    EXPECT_EQ(linhas.back(), (QStringList{QStringLiteral("30"), QStringLiteral("10.9.0.30"), QStringLiteral("3 ms")}));
    ASSERT_EQ(ttls.size(), 30u);
    // TTLs go from 1 to 30 in order, with one probe each.
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(ttls[i], i + 1);
}

TEST_F(FerramentasDiagnostico, RotaParadaERecomecadaNaoMisturaSaltos)
{
    Nomes[QStringLiteral("a.example")] = QStringLiteral("10.1.0.9");
    Nomes[QStringLiteral("b.example")] = QStringLiteral("10.2.0.9");
    std::atomic<int> terceiroDeA = 0;
    // Trace A is held at its second hop on the gate; trace B answers at hop 1 through a router and
    // at hop 2 from the target itself.
    Saltos = [this, &terceiroDeA](const QString& AIP, int ATtl) {
        if (AIP == QStringLiteral("10.1.0.9"))
        {
            if (ATtl == 2)
                FPortao->Passar();
            if (ATtl >= 3)
                ++terceiroDeA;
            return Eco(QStringLiteral("10.1.0.%1").arg(ATtl), 2, StatusTtlExpirou);
        }
        return ATtl == 1 ? Eco(QStringLiteral("10.2.0.1"), 4, StatusTtlExpirou) : Eco(AIP, 6);
    };
    AbrirAba(TPaginaDiagnostico::abRota);
    Rastrear(QStringLiteral("a.example"));
    // A's second hop is held and only its first row is shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return FPortao->Chegadas == 1; }));
    EXPECT_EQ(Linhas().size(), 1u);
    Clicar("btnRota");
    EXPECT_FALSE(FPagina->Rastreando());
    EXPECT_EQ(Botao("btnRota")->Caption(), QStringLiteral("Rastrear"));
    // A stopped trace that has rows can be exported.
    EXPECT_TRUE(Botao("btnExportarRota")->isVisible());

    Rastrear(QStringLiteral("b.example"));
    // A's held hop is released only after B has started; its result must not join B's table.
    FPortao->Soltar();
    EsperarRota();
    const std::vector<QStringList> esperadas{
        {QStringLiteral("1"), QStringLiteral("10.2.0.1"), QStringLiteral("4 ms")},
        {QStringLiteral("2"), QStringLiteral("10.2.0.9"), QStringLiteral("6 ms")},
    };
    EXPECT_EQ(Linhas(), esperadas);
    // A never went past hop 2: stopping ended its sequence of probes.
    EXPECT_EQ(terceiroDeA, 0);
}

TEST_F(FerramentasDiagnostico, AlvoRuimNaRotaDaUmaLinhaVermelha)
{
    EXPECT_CALL(*FSondas, EcoIPv4(_, _, _)).Times(0);
    EXPECT_CALL(*FSondas, EcoIPv6(_, _, _)).Times(0);
    struct TCaso
    {
        QString Alvo;
        int Familia;
    };
    // A single label of 64 letters followed by a suffix.
    const QString longo = QString(64, u'a') + QStringLiteral(".example");
    // Unknown name, inner space, overlong label, leading hyphen, and literals asked in the other
    // family.
    for (const TCaso& caso : std::vector<TCaso>{{QStringLiteral("nada.invalid"), fiAutomatico},
                                                {QStringLiteral("exa mple.com"), fiAutomatico},
                                                {longo, fiAutomatico},
                                                {QStringLiteral("-x.example"), fiAutomatico},
                                                {QStringLiteral("2001:db8::1"), fiIPv4},
                                                {QStringLiteral("8.8.8.8"), fiIPv6}})
    {
        SCOPED_TRACE(caso.Alvo.toStdString());
        AbrirAba(TPaginaDiagnostico::abRota);
        Achar<QComboBox>("cbbFamiliaRota")->setCurrentIndex(caso.Familia);
        // Padded with spaces; the error row quotes the trimmed target.
        Rastrear(QStringLiteral("  ") + caso.Alvo + QStringLiteral(" "));
        EsperarRota();
        const std::vector<QStringList> esperadas{
            {QString(), QStringLiteral("Não foi possível encontrar \"%1\".").arg(caso.Alvo), QString()}};
        EXPECT_EQ(Linhas(), esperadas);
        EXPECT_EQ(Achar<TUITabela>("tabelaRota")->Linha(0)->Cor, TCor(CorErro));
        // The error row alone is enough to offer export.
        EXPECT_TRUE(Botao("btnExportarRota")->isVisible());
    }

    // Nothing typed: nothing starts.
    AbrirAba(TPaginaDiagnostico::abRota);
    Rastrear(QStringLiteral("   "));
    // Blank input starts nothing, adds no row and keeps the button's caption.
    EXPECT_FALSE(FPagina->Rastreando());
    EXPECT_TRUE(Linhas().empty());
    EXPECT_EQ(Botao("btnRota")->Caption(), QStringLiteral("Rastrear"));
}

// ---------------------------------------------------------------------------------------
// The speed history window

class HistoricoVelocidade : public PaginaDiagnostico
{
protected:
    // Tests are an hour apart starting at 08:00. Without ADownload, test i has 10 + i Mbps down, 1
    // + i/10 up and 20 + i ms, so 31 tests span 10 to 40 Mbps and 20 to 50 ms. A positive
    // ADownload gives every test that download and half of it as upload.
    void Salvar(int AQuantos, double ADownload = 0)
    {
        for (int i = 0; i < AQuantos; ++i)
        {
            TTesteVelocidade teste;
            teste.DataHora = QDateTime(QDate(2024, 5, 1), QTime(8, 0)).addSecs(3600LL * i);
            teste.Placa = QStringLiteral("Cabo");
            teste.DownloadMbps = ADownload > 0 ? ADownload : 10 + i;
            teste.UploadMbps = ADownload > 0 ? ADownload / 2 : 1 + i / 10.0;
            teste.LatenciaMs = 20 + i;
            FContexto->Velocidades->Salvar(teste);
        }
    }

    TFHistoricoVelocidade* AbrirJanela()
    {
        FJanelaHistorico = std::make_unique<TFHistoricoVelocidade>(nullptr, *FContexto);
        // Carregar is called explicitly before the window is shown.
        FJanelaHistorico->Carregar();
        FJanelaHistorico->show();
        return FJanelaHistorico.get();
    }

    template <typename T>
    T* NaJanela(const char* ANome)
    {
        T* controle = FJanelaHistorico->findChild<T*>(QLatin1String(ANome));
        EXPECT_NE(controle, nullptr) << ANome;
        return controle;
    }

    std::unique_ptr<TFHistoricoVelocidade> FJanelaHistorico;
};

TEST_F(HistoricoVelocidade, Vazio)
{
    AbrirJanela();
    EXPECT_EQ(NaJanela<TUIRotulo>("lblSub")->Texto(),
              QStringLiteral("Nenhum teste salvo ainda. Meça a velocidade na tela de Diagnóstico."));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(NaJanela<TUIRotulo>(QStringLiteral("valorCard%1").arg(i).toLatin1().constData())->Texto(), Traco);
    EXPECT_TRUE(NaJanela<TUIGraficoVelocidade>("grafico")->Desenhados().empty());
    EXPECT_EQ(NaJanela<TUIGraficoVelocidade>("grafico")->TextoMaximo(), QString());
    EXPECT_EQ(NaJanela<TUITabela>("tabela")->Count(), 0);
    EXPECT_FALSE(NaJanela<TUIBotao>("btnLimpar")->isEnabled());
    EXPECT_FALSE(NaJanela<TUIBotao>("btnExportar")->isEnabled());
}

TEST_F(HistoricoVelocidade, TrintaEUmTestes)
{
    Salvar(31);
    AbrirJanela();
    EXPECT_EQ(NaJanela<TUIRotulo>("lblSub")->Texto(), QStringLiteral("31 teste(s) salvo(s) neste computador."));
    // Card 0 averages downloads (10 to 40 gives 25.0), card 2 averages latency (20 to 50 gives 35)
    // and card 3 shows the best download, 40.0.
    EXPECT_EQ(NaJanela<TUIRotulo>("valorCard0")->Texto(), QStringLiteral("25.0 Mbps"));
    EXPECT_EQ(NaJanela<TUIRotulo>("valorCard2")->Texto(), QStringLiteral("35 ms"));
    EXPECT_EQ(NaJanela<TUIRotulo>("valorCard3")->Texto(), QStringLiteral("40.0 Mbps"));
    const auto desenhados = NaJanela<TUIGraficoVelocidade>("grafico")->Desenhados();
    // The chart keeps only the 30 newest tests, so the first one saved is left out.
    ASSERT_EQ(desenhados.size(), 30u);
    // The oldest of the 30 newest (the second test saved) on the left, the newest on the right.
    EXPECT_DOUBLE_EQ(desenhados.front().DownloadMbps, 11);
    EXPECT_DOUBLE_EQ(desenhados.back().DownloadMbps, 40);
    EXPECT_EQ(NaJanela<TUIGraficoVelocidade>("grafico")->TextoMaximo(), QStringLiteral("máx. 40.0 Mbps"));
    auto* tabela = NaJanela<TUITabela>("tabela");
    ASSERT_EQ(tabela->Count(), 31);
    // The table lists newest first: test 30 runs 30 hours after 08:00, at 14:00 the next day, with
    // 4.0 Mbps up and 50 ms.
    EXPECT_EQ(tabela->Linha(0)->Celulas,
              (QStringList{QStringLiteral("02/05/2024 14:00"), QStringLiteral("Cabo"), QStringLiteral("40.0 Mbps"),
                           QStringLiteral("4.0 Mbps"), QStringLiteral("50 ms")}));
    EXPECT_EQ(tabela->Linha(30)->Celulas.at(0), QStringLiteral("01/05/2024 08:00"));
    EXPECT_TRUE(NaJanela<TUIBotao>("btnExportar")->isEnabled());
}

TEST_F(HistoricoVelocidade, EscalaMinimaDeUmMbps)
{
    Salvar(3, 0.4);
    AbrirJanela();
    auto* grafico = NaJanela<TUIGraficoVelocidade>("grafico");
    // Every download is 0.4, yet the scale does not go below 1 Mbps.
    EXPECT_DOUBLE_EQ(grafico->Escala(), 1.0);
    EXPECT_EQ(grafico->TextoMaximo(), QStringLiteral("máx. 1.0 Mbps"));
    EXPECT_EQ(NaJanela<TUIRotulo>("valorCard3")->Texto(), QStringLiteral("0.4 Mbps"));
}

TEST_F(HistoricoVelocidade, LimparRespondendoNaoNaoMudaNada)
{
    Salvar(31);
    TFHistoricoVelocidade* janela = AbrirJanela();
    QString pergunta;
    // Armed before the click, since the click does not return until the modal box closes.
    ResponderMensagem("botaoNao", &pergunta);
    QTest::mouseClick(NaJanela<TUIBotao>("btnLimpar"), Qt::LeftButton);
    EXPECT_EQ(pergunta, QStringLiteral("Apagar todo o histórico de testes de velocidade?"));
    // Answering no leaves Mudou false and every row in place.
    EXPECT_FALSE(janela->Mudou());
    EXPECT_EQ(FContexto->Velocidades->Listar().size(), 31u);
    EXPECT_EQ(NaJanela<TUITabela>("tabela")->Count(), 31);

    ResponderMensagem("botaoSim");
    QTest::mouseClick(NaJanela<TUIBotao>("btnLimpar"), Qt::LeftButton);
    // Answering yes empties both the repository and the table.
    EXPECT_TRUE(janela->Mudou());
    EXPECT_TRUE(FContexto->Velocidades->Listar().empty());
    EXPECT_EQ(NaJanela<TUITabela>("tabela")->Count(), 0);
    // Nothing is left to export.
    EXPECT_FALSE(NaJanela<TUIBotao>("btnExportar")->isEnabled());
    EXPECT_FALSE(NaJanela<TUIBotao>("btnLimpar")->isEnabled());
}

TEST_F(HistoricoVelocidade, MostrarDizSeLimpou)
{
    Salvar(2);
    // Closed without clearing.
    QTimer::singleShot(50, [] {
        if (auto* janela = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            janela->reject();
    });
    // Mostrar returns false for a window closed without clearing, and the saved rows stay.
    EXPECT_FALSE(TFHistoricoVelocidade::Mostrar(nullptr, *FContexto));
    EXPECT_EQ(FContexto->Velocidades->Listar().size(), 2u);
}

} // namespace
