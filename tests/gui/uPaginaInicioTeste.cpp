/*
 * Covers the overview page: its three-step connection check, the public address card, the
 * configuration table, the quick actions and saving the current adapter as a profile. Abrir builds
 * a page whose public lookup answers with FInfo and FObteve as they were at that call; FPaginas
 * owns every page, and clearing it destroys them. AoMostrar starts the check, and MostrarETestar
 * waits until btnTestar is enabled again. Assigning FAgora moves the clock the page reads, and
 * TRoteiroModais supplies the answers to the dialogs a click opens. RedeSaudavel resets the
 * probes, so each case sets only the failures it needs.
 */
#include <atomic>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QInputDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "kit/uMensagens.h"
#include "kit/uUIKit.h"
#include "pages/uPaginaInicio.h"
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

// The overview page against scripted probes, a scripted public address lookup, a clock the
// test moves, a profile store in a temporary database and settings in a temporary INI file.

namespace
{

// Echo defaults treat this address as the router and every other address as the internet.
const QString Gateway = QStringLiteral("192.168.0.1");

// A successful lookup with every field filled, so lblLocal shows city, region, country and
// provider.
TIPInfo InfoSaoPaulo()
{
    TIPInfo info;
    info.status = QStringLiteral("success");
    info.IPAddress = QStringLiteral("203.0.113.7");
    info.city = QStringLiteral("São Paulo");
    info.regionName = QStringLiteral("São Paulo");
    info.country = QStringLiteral("Brasil");
    info.Isp = QStringLiteral("Vivo");
    return info;
}

class PaginaInicio : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FPasta.isValid());
        FContexto = NovoContexto();
        RedeSaudavel();
        DefinirPlaca(AdaptadorFalso(QStringLiteral("Cabo"), 2, QStringLiteral("192.168.0.20")));
        FArea.resize(1100, 820);
        FArea.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&FArea));
    }

    /// Every probe answers: router in 2 ms, internet in 18 ms, DNS in 11 ms.
    void RedeSaudavel()
    {
        ::testing::Mock::VerifyAndClear(&*FSondas);
        // The router answers in 2 ms and every other echo in 18 ms; the internet row shows the 18.
        ON_CALL(*FSondas, EcoIPv4(_, _, _)).WillByDefault(Invoke([](const QString& AIP, uint32_t, uint8_t) {
            return Eco(AIP, AIP == Gateway ? 2 : 18);
        }));
        // DNS in 11 ms; HTTP in 40 ms, a value that never shows in the rows.
        ON_CALL(*FSondas, ConsultarDns(_, _, _)).WillByDefault(Return(TResultadoTempo{true, 11}));
        ON_CALL(*FSondas, TestarHttp()).WillByDefault(Return(TResultadoTempo{true, 40}));
    }

    // Every context opens the same INI and profile database in FPasta, so a second context reads
    // what the first saved.
    std::unique_ptr<TContexto> NovoContexto()
    {
        auto contexto = std::make_unique<TContexto>(FPasta.filePath(QStringLiteral("talvane.ini")));
        contexto->Perfis = std::make_unique<TRepositorioPerfis>(FPasta.filePath(QStringLiteral("db.sdb")));
        return contexto;
    }

    // std::nullopt leaves the adapter list empty.
    void DefinirPlaca(std::optional<TAdaptador> APlaca)
    {
        TListaAdaptadores lista;
        if (APlaca)
            lista.push_back(*APlaca);
        FContexto->DefinirAdaptadores(std::move(lista), {});
    }

    /// The page built over the context, answering the public lookup with FInfo.
    TPaginaInicio* Abrir(TContexto* AContexto = nullptr)
    {
        // With no context given, the page uses the fixture's own context.
        auto* pagina = new TPaginaInicio(AContexto ? *AContexto : *FContexto);
        // FInfo and FObteve are copied at this call, so changing them afterwards affects only
        // pages opened later.
        pagina->DefinirConsultaIPPublico([this, info = FInfo, obteve = FObteve](TIPInfo& AInfo) {
            // FConsultas is atomic, so the count is correct whichever thread calls the lookup.
            ++FConsultas;
            AInfo = info;
            return obteve;
        });
        pagina->Montar(&FArea);
        // FPaginas owns the page; FPaginas.clear() destroys every page opened so far.
        FPaginas.emplace_back(pagina);
        return pagina;
    }

    template <typename T>
    T* Achar(TPaginaInicio* APagina, const char* ANome)
    {
        T* controle = APagina->findChild<T*>(QLatin1String(ANome));
        EXPECT_NE(controle, nullptr) << ANome;
        return controle;
    }

    QString Texto(TPaginaInicio* APagina, const char* ANome) { return Achar<TUIRotulo>(APagina, ANome)->Texto(); }

    /// Shows the page and waits for its quick check to end.
    void MostrarETestar(TPaginaInicio* APagina)
    {
        APagina->AoMostrar();
        auto* testar = Achar<TUIBotao>(APagina, "btnTestar");
        // qWaitFor gives up after its default five seconds and the assertion fails.
        ASSERT_TRUE(QTest::qWaitFor([testar] { return testar->isEnabled(); }));
    }

    void EsperarIPPublico(TPaginaInicio* APagina)
    {
        // The label shows an ellipsis until the lookup has answered.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Texto(APagina, "lblIPPublico") != QStringLiteral("…"); }));
    }

    QTemporaryDir FPasta;
    TSondasInstaladas<NiceMock<TSondasFalsas>> FSondas;
    TJanelaFalsa FJanela;
    std::unique_ptr<TContexto> FContexto;
    TUIPainel FArea;
    std::vector<std::unique_ptr<TPaginaInicio>> FPaginas;
    TRelogioInstalado FRelogio;
    // Sets the clock first, then binds FAgora to it; FRelogio is declared above, so it already
    // exists here. Tests move time by assigning FAgora.
    QDateTime& FAgora = FRelogio.Relogio->Data = QDateTime(QDate(2024, 5, 6), QTime(10, 30, 15));
    TIPInfo FInfo = InfoSaoPaulo();
    // What the lookup reports: true for success.
    bool FObteve = true;
    std::atomic<int> FConsultas = 0;
};

TEST_F(PaginaInicio, ConstruidaSemTestarNemConsultar)
{
    TPaginaInicio* pagina = Abrir();
    // Gives any work that building the page had started time to show; none is expected.
    QTest::qWait(20);
    EXPECT_EQ(Texto(pagina, "lblSaude"), QStringLiteral("Conexão ainda não testada"));
    EXPECT_EQ(Texto(pagina, "lblIPPublico"), QStringLiteral("…"));
    EXPECT_EQ(FConsultas.load(), 0);
    auto* lista = Achar<TUIListaResultados>(pagina, "listaSaude");
    ASSERT_EQ(lista->Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(lista->Item(i)->Estado, uePendente);
}

TEST_F(PaginaInicio, TestandoDepoisFuncionando)
{
    TPaginaInicio* pagina = Abrir();
    // The running state appears before AoMostrar returns: the first step is running with no value,
    // and btnTestar is off.
    pagina->AoMostrar();
    EXPECT_EQ(Texto(pagina, "lblSaude"), QStringLiteral("Testando a sua conexão…"));
    EXPECT_EQ(Texto(pagina, "lblSaudeSub"), QStringLiteral("Isso leva alguns segundos."));
    EXPECT_FALSE(Achar<TUIBotao>(pagina, "btnTestar")->isEnabled());
    auto* lista = Achar<TUIListaResultados>(pagina, "listaSaude");
    EXPECT_EQ(lista->Item(0)->Estado, ueExecutando);
    EXPECT_EQ(lista->Item(0)->Valor, QString());

    ASSERT_TRUE(QTest::qWaitFor([&] { return Achar<TUIBotao>(pagina, "btnTestar")->isEnabled(); }));
    EXPECT_EQ(Texto(pagina, "lblSaude"), QStringLiteral("Sua conexão está funcionando"));
    // The clock reads 10:30:15; the label shows hours and minutes only.
    EXPECT_EQ(Texto(pagina, "lblSaudeSub"), QStringLiteral("testado às 10:30"));
    EXPECT_EQ(Achar<TUIGlifo>(pagina, "iconeSaude")->Glifo(), QString(QChar(0xE73E)));
    const QStringList titulos{QStringLiteral("Roteador"), QStringLiteral("DNS"), QStringLiteral("Internet")};
    // Worked example: the router echo gives 2 ms, the DNS query 11 ms and the internet echo 18 ms.
    // The 40 ms HTTP time is not what the row shows.
    const QStringList valores{QStringLiteral("2 ms"), QStringLiteral("11 ms"), QStringLiteral("18 ms")};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(lista->Item(i)->Estado, ueOk);
        EXPECT_EQ(lista->Item(i)->Titulo, titulos[i]);
        EXPECT_EQ(lista->Item(i)->Valor, valores[i]);
    }
    // All three steps passed, so there is nothing to diagnose and the button is hidden.
    EXPECT_FALSE(Achar<TUIBotao>(pagina, "btnVerDiagnostico")->isVisible());
}

// One failing network scenario: how to prepare the probes and adapter, and the expected verdict
// title, step state and icon glyph.
struct TCasoProblema
{
    const char* Nome;
    std::function<void(NiceMock<TSondasFalsas>&, TAdaptador&)> Preparar;
    QString Titulo;
    TUIEstado Estado;
    char16_t Glifo;
};

TEST_F(PaginaInicio, ProblemasDizemOPrimeiroElo)
{
    const std::vector<TCasoProblema> casos{
        {"so o DNS",
         [](NiceMock<TSondasFalsas>& ASondas, TAdaptador&) {
             // Only DNS fails; router and internet still answer.
             ON_CALL(ASondas, ConsultarDns(_, _, _)).WillByDefault(Return(TResultadoTempo{false, -1}));
         },
         QStringLiteral("A internet funciona, mas o DNS não responde"), ueAviso, 0xE7BA},
        {"roteador",
         [](NiceMock<TSondasFalsas>& ASondas, TAdaptador&) {
             // Only the echo to the router times out.
             ON_CALL(ASondas, EcoIPv4(Gateway, _, _)).WillByDefault(Return(Eco({}, 0, StatusTempoEsgotado)));
         },
         QStringLiteral("O computador não alcança o roteador"), ueFalha, 0xE711},
        {"internet",
         [](NiceMock<TSondasFalsas>& ASondas, TAdaptador&) {
             // Both public echoes and the HTTP test fail, while the router still answers.
             ON_CALL(ASondas, EcoIPv4(QStringLiteral("8.8.8.8"), _, _)).WillByDefault(Return(Eco({}, 0, StatusTempoEsgotado)));
             ON_CALL(ASondas, EcoIPv4(QStringLiteral("1.1.1.1"), _, _)).WillByDefault(Return(Eco({}, 0, StatusTempoEsgotado)));
             ON_CALL(ASondas, TestarHttp()).WillByDefault(Return(TResultadoTempo{false, -1}));
         },
         QStringLiteral("O roteador responde, mas a internet não"), ueFalha, 0xE711},
        // The chain's own words become the title.
        {"placa desconectada", [](NiceMock<TSondasFalsas>&, TAdaptador& APlaca) { APlaca.Conectado = false; },
         QStringLiteral("A placa está desconectada"), ueFalha, 0xE711},
    };
    // Set once for every case, so "ver diagnóstico" has a window to open.
    FContexto->DefinirJanela(FJanela);
    for (const TCasoProblema& caso : casos)
    {
        SCOPED_TRACE(caso.Nome);
        // Resets the probes to healthy answers, so the previous case's failure does not carry
        // over.
        RedeSaudavel();
        TAdaptador placa = AdaptadorFalso(QStringLiteral("Cabo"), 2, QStringLiteral("192.168.0.20"));
        // Runs before DefinirPlaca, so changes to the adapter reach the context.
        caso.Preparar(*FSondas, placa);
        DefinirPlaca(placa);

        TPaginaInicio* pagina = Abrir();
        MostrarETestar(pagina);
        EXPECT_EQ(Texto(pagina, "lblSaude"), caso.Titulo);
        EXPECT_EQ(Texto(pagina, "lblSaudeSub"), QStringLiteral("testado às 10:30"));
        EXPECT_EQ(Achar<TUIGlifo>(pagina, "iconeSaude")->Glifo(), QString(QChar(caso.Glifo)));
        auto* ver = Achar<TUIBotao>(pagina, "btnVerDiagnostico");
        ASSERT_TRUE(ver->isVisible());
        // Each click on the button asks the window for a diagnosis once.
        const int antes = FJanela.Diagnosticos;
        QTest::mouseClick(ver, Qt::LeftButton);
        EXPECT_EQ(FJanela.Diagnosticos, antes + 1);
        // Destroys this case's page before the next one builds its own.
        FPaginas.clear();
    }

    // Without the main window there is nothing to open, so nothing is offered.
    std::unique_ptr<TContexto> semJanela = NovoContexto();
    semJanela->DefinirAdaptadores({AdaptadorFalso(QStringLiteral("Cabo"), 2, QStringLiteral("192.168.0.20"))}, {});
    TPaginaInicio* pagina = Abrir(semJanela.get());
    // Set after the page is built, which still counts, because the check starts only at
    // MostrarETestar.
    RedeSaudavel();
    ON_CALL(*FSondas, ConsultarDns(_, _, _)).WillByDefault(Return(TResultadoTempo{false, -1}));
    MostrarETestar(pagina);
    EXPECT_EQ(Texto(pagina, "lblSaude"), QStringLiteral("A internet funciona, mas o DNS não responde"));
    EXPECT_FALSE(Achar<TUIBotao>(pagina, "btnVerDiagnostico")->isVisible());
    auto* lista = Achar<TUIListaResultados>(pagina, "listaSaude");
    EXPECT_EQ(lista->Item(1)->Estado, ueFalha);
    // The failed DNS row reads "falhou".
    EXPECT_EQ(lista->Item(1)->Valor, QStringLiteral("falhou"));
    FPaginas.clear();
}

// A window 1040 wide leaves the page 824 (the navigation takes 216): the verdict's title
// wraps, and the title, its subtitle, the step rows and the buttons stay whole inside the card.
TEST_F(PaginaInicio, TituloDoVereditoQuebraSemCortar)
{
    // Every echo times out, the router's included. That gives the router verdict, whose title is
    // the one checked for wrapping.
    ON_CALL(*FSondas, EcoIPv4(_, _, _)).WillByDefault(Return(Eco({}, 0, StatusTempoEsgotado)));
    ON_CALL(*FSondas, ObterMAC(_)).WillByDefault(Return(QString()));
    TPaginaInicio* pagina = Abrir();
    MostrarETestar(pagina);
    auto* titulo = Achar<TUIRotulo>(pagina, "lblSaude");
    ASSERT_EQ(titulo->Texto(), QStringLiteral("O computador não alcança o roteador"));

    auto* card = Achar<TUICard>(pagina, "cardSaude");
    auto* subtitulo = Achar<TUIRotulo>(pagina, "lblSaudeSub");
    auto* lista = Achar<TUIListaResultados>(pagina, "listaSaude");
    auto* testar = Achar<TUIBotao>(pagina, "btnTestar");
    // Maps a child control's rectangle into the card's coordinates, so controls from different
    // layouts can be compared.
    const auto naCarta = [card](const QWidget* AControle) {
        return QRect(AControle->mapTo(card, QPoint(0, 0)), AControle->size());
    };
    for (const int largura : {824, 1100})
    {
        SCOPED_TRACE(largura);
        FArea.resize(largura, 820);
        QTest::qWait(20);
        // The title must be at least as tall as its wrapped text, so no line is cut off.
        EXPECT_GE(titulo->height(), AlturaTextoQuebrado(titulo->font(), titulo->width(), titulo->Texto()));
        // Each pair must not overlap: a bottom edge at most one pixel above the next top. The last
        // checks allow one pixel against the card's content edges.
        EXPECT_LE(naCarta(titulo).bottom(), naCarta(subtitulo).top() - 1);
        EXPECT_LE(naCarta(subtitulo).bottom(), naCarta(lista).top() - 1);
        EXPECT_LE(naCarta(lista).bottom(), naCarta(testar).top() - 1);
        EXPECT_LE(naCarta(testar).bottom(), card->contentsRect().bottom() + 1);
        EXPECT_LE(naCarta(titulo).right(), card->contentsRect().right() + 1);
    }
    // At the narrower width the title really takes two lines.
    FArea.resize(824, 820);
    QTest::qWait(20);
    // The wrapped height exceeds one font line, so the title really wraps at 824.
    EXPECT_GT(AlturaTextoQuebrado(titulo->font(), titulo->width(), titulo->Texto()), QFontMetrics(titulo->font()).height());
}

TEST_F(PaginaInicio, SemPlacaDeRede)
{
    DefinirPlaca(std::nullopt);
    TPaginaInicio* pagina = Abrir();
    TRoteiroModais modais; // no window may open
    pagina->AoMostrar();
    // With no adapter nothing runs, and any dialog would fail the test through modais.
    QTest::qWait(20);
    EXPECT_EQ(Texto(pagina, "lblSaude"), QStringLiteral("Nenhuma placa de rede ativa"));
    EXPECT_EQ(Texto(pagina, "lblSaudeSub"), QStringLiteral("Conecte o cabo ou o Wi-Fi e clique em atualizar."));
    EXPECT_EQ(Achar<TUIGlifo>(pagina, "iconeSaude")->Glifo(), QString(QChar(0xE711)));
    EXPECT_FALSE(Achar<TUIBotao>(pagina, "btnTestar")->isEnabled());
    EXPECT_FALSE(Achar<TUIBotao>(pagina, "btnVerDiagnostico")->isVisible());
    EXPECT_EQ(Achar<TUIChip>(pagina, "chipModo")->Caption(), QStringLiteral("—"));
    auto* tabela = Achar<TUITabela>(pagina, "tabelaConfig");
    // The table has a single row saying no adapter was found.
    ASSERT_EQ(tabela->Count(), 1);
    EXPECT_EQ(tabela->Linha(0)->Celulas, (QStringList{QStringLiteral("Placa de rede"), QStringLiteral("nenhuma encontrada")}));

    // Saving with no adapter opens no dialog and stores nothing.
    QTest::mouseClick(Achar<TUIBotao>(pagina, "btnSalvarPerfil"), Qt::LeftButton);
    QTest::qWait(30);
    EXPECT_TRUE(FContexto->Perfis->Listar().empty());
}

TEST_F(PaginaInicio, VoltandoAntesDeDoisMinutosReaproveitaOTeste)
{
    TPaginaInicio* pagina = Abrir();
    MostrarETestar(pagina);

    // Worked example: 10:30:15 plus 119 s is 10:32:14, still under two minutes since the check, so
    // the last result is shown again.
    FAgora = FAgora.addSecs(119);
    pagina->AoMostrar();
    EXPECT_EQ(Texto(pagina, "lblSaude"), QStringLiteral("Sua conexão está funcionando"));

    // One more second makes 120 s, so a new check starts; it ends stamped 10:32.
    FAgora = FAgora.addSecs(1);
    pagina->AoMostrar();
    EXPECT_EQ(Texto(pagina, "lblSaude"), QStringLiteral("Testando a sua conexão…"));
    // A second call while it runs starts nothing new and keeps the running state.
    pagina->AoMostrar();
    EXPECT_EQ(Texto(pagina, "lblSaude"), QStringLiteral("Testando a sua conexão…"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Achar<TUIBotao>(pagina, "btnTestar")->isEnabled(); }));
    EXPECT_EQ(Texto(pagina, "lblSaudeSub"), QStringLiteral("testado às 10:32"));
    // Both checks share a single public lookup.
    EXPECT_EQ(FConsultas.load(), 1) << "the public address is looked up once";
}

TEST_F(PaginaInicio, TrocaDePlacaRedesenhaETestaSeVisivel)
{
    TPaginaInicio* pagina = Abrir();
    MostrarETestar(pagina);
    TAdaptador fixa = AdaptadorFalso(QStringLiteral("Wi-Fi"), 3, QStringLiteral("10.0.0.40"), true, false);
    fixa.MAC = QStringLiteral("70:CF:49:0A:33:9C");
    fixa.Dns = {QStringLiteral("1.1.1.1"), QStringLiteral("1.0.0.1")};
    fixa.DnsManual = true;
    DefinirPlaca(fixa);
    // The page is visible, so changing the adapter redraws the table and starts a check at once.
    pagina->AoMudarAdaptador();
    EXPECT_EQ(Texto(pagina, "lblSaude"), QStringLiteral("Testando a sua conexão…"));
    EXPECT_EQ(Achar<TUIChip>(pagina, "chipModo")->Caption(), QStringLiteral("Manual (IP fixo)"));
    auto* tabela = Achar<TUITabela>(pagina, "tabelaConfig");
    ASSERT_EQ(tabela->Count(), 5);
    const QList<QStringList> esperadas{
        {QStringLiteral("Endereço IP"), QStringLiteral("10.0.0.40")},
        {QStringLiteral("Máscara"), QStringLiteral("255.255.255.0 (/24)")},
        {QStringLiteral("Roteador (gateway)"), QStringLiteral("10.0.0.1")},
        {QStringLiteral("DNS"), QStringLiteral("1.1.1.1 · 1.0.0.1 (CloudFlare)")},
        {QStringLiteral("MAC da placa"), QStringLiteral("70:CF:49:0A:33:9C")},
    };
    for (int i = 0; i < tabela->Count(); ++i)
        EXPECT_EQ(tabela->Linha(i)->Celulas, esperadas[i]) << i;
    // Waits for that check to end, so the hidden case below starts from a finished result.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Achar<TUIBotao>(pagina, "btnTestar")->isEnabled(); }));

    // Automatic, with no MAC and no prefix: the router's DNS and dashes.
    TAdaptador automatica = AdaptadorFalso(QStringLiteral("Cabo"), 2, QStringLiteral("192.168.0.20"));
    // Prefix 0 gives a dash for the mask.
    automatica.Prefixo = 0;
    DefinirPlaca(automatica);
    pagina->hide();
    // While hidden, the chip and the table still update, but no check starts.
    pagina->AoMudarAdaptador();
    EXPECT_EQ(Texto(pagina, "lblSaude"), QStringLiteral("Sua conexão está funcionando")) << "hidden: no new check";
    EXPECT_EQ(Achar<TUIChip>(pagina, "chipModo")->Caption(), QStringLiteral("Automático (DHCP)"));
    EXPECT_EQ(tabela->Linha(1)->Celulas.at(1), QStringLiteral("—"));
    // An automatic adapter's DNS is described as coming from the router.
    EXPECT_EQ(tabela->Linha(3)->Celulas.at(1), QStringLiteral("192.168.0.1 (do roteador)"));
    EXPECT_EQ(tabela->Linha(4)->Celulas.at(1), QStringLiteral("—"));
}

TEST_F(PaginaInicio, IPPublicoOcultoFicaOcultoDepoisDeReabrir)
{
    TPaginaInicio* pagina = Abrir();
    pagina->AoMostrar();
    EsperarIPPublico(pagina);
    EXPECT_EQ(Texto(pagina, "lblIPPublico"), QStringLiteral("203.0.113.7"));
    EXPECT_EQ(Texto(pagina, "lblLocal"), QStringLiteral("São Paulo, São Paulo, Brasil · Provedor Vivo"));
    auto* ocultar = Achar<TUIBotao>(pagina, "btnOcultar");
    EXPECT_EQ(ocultar->Caption(), QStringLiteral("Ocultar"));

    QTest::mouseClick(ocultar, Qt::LeftButton);
    EXPECT_EQ(Texto(pagina, "lblIPPublico"), QStringLiteral("•••.•••.•••.•••"));
    EXPECT_EQ(Texto(pagina, "lblLocal"), QString());
    EXPECT_EQ(ocultar->Caption(), QStringLiteral("Mostrar"));
    EXPECT_EQ(FConsultas.load(), 1);

    // A new run reads the saved setting.
    FPaginas.clear();
    // A fresh context reads the saved setting from the INI file.
    std::unique_ptr<TContexto> reaberto = NovoContexto();
    EXPECT_TRUE(reaberto->Config.OcultarIPPublico());
    // No adapter, yet the public lookup still runs on show.
    reaberto->DefinirAdaptadores({}, {});
    TPaginaInicio* nova = Abrir(reaberto.get());
    nova->AoMostrar();
    EsperarIPPublico(nova);
    EXPECT_EQ(Texto(nova, "lblIPPublico"), QStringLiteral("•••.•••.•••.•••"));
    QTest::mouseClick(Achar<TUIBotao>(nova, "btnOcultar"), Qt::LeftButton);
    EXPECT_EQ(Texto(nova, "lblIPPublico"), QStringLiteral("203.0.113.7"));
    // Showing again saves the setting as false right away.
    EXPECT_FALSE(NovoContexto()->Config.OcultarIPPublico());
    FPaginas.clear();
}

TEST_F(PaginaInicio, IPPublicoSemResposta)
{
    FObteve = false;
    // A failed lookup shows a dash for the address and the no-internet text below it.
    FInfo = {};
    TPaginaInicio* pagina = Abrir();
    pagina->AoMostrar();
    EsperarIPPublico(pagina);
    EXPECT_EQ(Texto(pagina, "lblIPPublico"), QStringLiteral("—"));
    EXPECT_EQ(Texto(pagina, "lblLocal"), QStringLiteral("Sem conexão de internet"));

    // Only the provider known: no stray separator.
    FObteve = true;
    FInfo = {};
    FInfo.IPAddress = QStringLiteral("198.51.100.4");
    FInfo.Isp = QStringLiteral("Claro");
    // This page copies the new FInfo; the first page keeps the failed answer.
    TPaginaInicio* outra = Abrir();
    outra->AoMostrar();
    EsperarIPPublico(outra);
    EXPECT_EQ(Texto(outra, "lblLocal"), QStringLiteral("Provedor Claro"));
}

TEST_F(PaginaInicio, AcoesRapidasChamamOContexto)
{
    TPaginaInicio* pagina = Abrir();
    {
        // Without the main window's wizard nothing asks and nothing is applied.
        TRoteiroModais modais;
        // No window is set yet, so the click is ignored without any dialog.
        QTest::mouseClick(Achar<TUIAcao>(pagina, "acaoAutomatico"), Qt::LeftButton);
        QTest::qWait(30);
    }
    FContexto->DefinirJanela(FJanela);

    QTest::mouseClick(Achar<TUIAcao>(pagina, "acaoPerfis"), Qt::LeftButton);
    QTest::mouseClick(Achar<TUIAcao>(pagina, "acaoDns"), Qt::LeftButton);
    QTest::mouseClick(Achar<TUIBotao>(pagina, "btnAlterarConfig"), Qt::LeftButton);
    QTest::mouseClick(Achar<TUIAcao>(pagina, "acaoVelocidade"), Qt::LeftButton);
    // The speed action counts a measurement instead of navigating, so only three pages are listed.
    EXPECT_EQ(FJanela.Navegacoes, (std::vector<TPaginaId>{pgPerfis, pgDns, pgConfigIP}));
    EXPECT_EQ(FJanela.Medicoes, 1);

    TRoteiroModais modais;
    // Answers are used in order: "Não" for the first question, "Sim" for the second.
    modais.Clicar("botaoNao");
    modais.Clicar("botaoSim");
    QTest::mouseClick(Achar<TUIAcao>(pagina, "acaoAutomatico"), Qt::LeftButton);
    EXPECT_TRUE(FJanela.Aplicacoes.empty()) << "\"Não\" applies nothing";
    QTest::mouseClick(Achar<TUIAcao>(pagina, "acaoAutomatico"), Qt::LeftButton);
    ASSERT_EQ(FJanela.Aplicacoes.size(), 1u);
    // Unlike the DNS page, this applies a full automatic configuration (IP and DNS) and not only
    // DNS.
    EXPECT_TRUE(FJanela.Aplicacoes[0].Config.Igual(TConfigIP::Automatica()));
    EXPECT_EQ(FJanela.Aplicacoes[0].NomePerfil, QString());
    EXPECT_FALSE(FJanela.Aplicacoes[0].ApenasDns);
    EXPECT_EQ(modais.Textos.value(0), QStringLiteral("Voltar a placa para IP e DNS automáticos (DHCP)?"));
}

TEST_F(PaginaInicio, LinhasSeAjustamALargura)
{
    TPaginaInicio* pagina = Abrir();
    QTest::qWait(20);
    // Top edge of an action, used to tell which row it sits on.
    auto y = [&](const char* ANome) { return Achar<TUIAcao>(pagina, ANome)->geometry().top(); };
    // At 1100 wide all four actions share one row, and the two cards split the width within a
    // pixel.
    EXPECT_EQ(y("acaoPerfis"), y("acaoVelocidade"));
    auto* saude = Achar<TUICard>(pagina, "cardSaude");
    auto* config = Achar<TUICard>(pagina, "cardConfig");
    EXPECT_LE(std::abs(saude->width() - config->width()), 1);

    FArea.resize(820, 820);
    QTest::qWait(20);
    EXPECT_EQ(y("acaoPerfis"), y("acaoDns"));
    EXPECT_EQ(y("acaoAutomatico"), y("acaoVelocidade"));
    // Two rows of two actions: each row is 56 tall with a 12 gap, so the second starts 68 lower
    // and the row panel is 124 tall.
    EXPECT_EQ(y("acaoAutomatico") - y("acaoPerfis"), 56 + 12);
    EXPECT_EQ(Achar<TUIPainel>(pagina, "linhaAcoes")->height(), 56 * 2 + 12);
    EXPECT_LE(std::abs(saude->width() - config->width()), 1);

    // Too narrow for both buttons of the configuration card: saving keeps its glyph only.
    auto* salvar = Achar<TUIBotao>(pagina, "btnSalvarPerfil");
    auto* alterar = Achar<TUIBotao>(pagina, "btnAlterarConfig");
    FArea.resize(640, 820);
    QTest::qWait(20);
    // At 640 the save button drops its caption, keeps the text as its tooltip and stays inside the
    // card.
    EXPECT_EQ(salvar->Caption(), QString());
    EXPECT_EQ(salvar->toolTip(), QStringLiteral("Salvar como perfil"));
    EXPECT_LE(salvar->mapTo(config, QPoint(salvar->width(), 0)).x(), config->contentsRect().right() + 1);
    FArea.resize(1100, 820);
    QTest::qWait(20);
    EXPECT_EQ(salvar->Caption(), QStringLiteral("Salvar como perfil"));
    // Back at 1100 the caption returns and the button sits to the right of btnAlterarConfig.
    EXPECT_GT(salvar->x(), alterar->geometry().right());
}

TEST_F(PaginaInicio, DetalheDosPerfisMostraOsTresMaisRecentes)
{
    TPaginaInicio* pagina = Abrir();
    auto* acao = Achar<TUIAcao>(pagina, "acaoPerfis");
    EXPECT_EQ(acao->Detalhe(), QStringLiteral("Nenhum perfil salvo ainda"));

    const QStringList nomes{QStringLiteral("Escola"), QStringLiteral("Casa"), QStringLiteral("Loja"),
                            QStringLiteral("Viagem"), QStringLiteral("Escritório")};
    for (int i = 0; i < nomes.size(); ++i)
    {
        TPerfil perfil;
        perfil.Nome = nomes[i];
        // Worked example: ages 0 to 4 days, so the three most recent are the first three names.
        perfil.UltimoUso = FAgora.addDays(-i);
        FContexto->Perfis->Salvar(perfil);
    }
    // The detail refreshes only when the page is told the profiles changed.
    pagina->AoMudarPerfis();
    EXPECT_EQ(acao->Detalhe(), QStringLiteral("Escola, Casa, Loja"));
}

TEST_F(PaginaInicio, SalvarComoPerfil)
{
    FContexto->DefinirJanela(FJanela);
    TAdaptador wifi = AdaptadorFalso(QStringLiteral("Wi-Fi"), 3, QStringLiteral("10.0.0.40"), true, false);
    wifi.Tipo = TipoWiFi;
    DefinirPlaca(wifi);
    TPaginaInicio* pagina = Abrir();
    auto* salvar = Achar<TUIBotao>(pagina, "btnSalvarPerfil");
    {
        TRoteiroModais modais;
        // Leading and trailing spaces are trimmed from the saved name.
        modais.Digitar(QStringLiteral("  Casa da praia  "));
        modais.Clicar("botaoOk");
        QTest::mouseClick(salvar, Qt::LeftButton);
        // The name prompt's window title and label, joined by the scripted dialog with " | ".
        EXPECT_EQ(modais.Legendas, QStringList{QStringLiteral("Salvar como perfil | Nome do perfil:")});
        EXPECT_EQ(modais.Textos, QStringList{QStringLiteral("Perfil \"Casa da praia\" salvo.")});
    }
    TListaPerfis perfis = FContexto->Perfis->Listar();
    ASSERT_EQ(perfis.size(), 1u);
    EXPECT_EQ(perfis[0].Nome, QStringLiteral("Casa da praia"));
    EXPECT_EQ(perfis[0].Icone, QStringLiteral("wifi"));
    // A newly saved profile has never been used, so its UltimoUso is invalid.
    EXPECT_FALSE(perfis[0].UltimoUso.isValid());
    EXPECT_TRUE(perfis[0].Config.Igual(wifi.Config()));
    // The window hears about the new profile once.
    EXPECT_EQ(FJanela.AvisosDePerfis, 1);

    // Cancel, and a blank name, stop without a word.
    {
        TRoteiroModais modais;
        // Cancelling the prompt (false), and then a name of only spaces: both clicks end with no
        // save and no message.
        modais.Digitar(QStringLiteral("Outro"), false);
        modais.Digitar(QStringLiteral("   "));
        QTest::mouseClick(salvar, Qt::LeftButton);
        QTest::mouseClick(salvar, Qt::LeftButton);
    }
    EXPECT_EQ(FContexto->Perfis->Listar().size(), 1u);

    // The same name in another letter case asks first; a cable adapter gets "cabo".
    DefinirPlaca(AdaptadorFalso(QStringLiteral("Cabo"), 2, QStringLiteral("192.168.0.20")));
    {
        TRoteiroModais modais;
        // Names are matched ignoring letter case, so this asks before replacing.
        modais.Digitar(QStringLiteral("CASA DA PRAIA"));
        modais.Clicar("botaoNao");
        QTest::mouseClick(salvar, Qt::LeftButton);
        EXPECT_EQ(modais.Textos, QStringList{QStringLiteral("Já existe um perfil chamado \"CASA DA PRAIA\". Substituir?")});
    }
    // "Não" keeps the old profile, and the window gets no new notice.
    EXPECT_EQ(FContexto->Perfis->Listar().at(0).Icone, QStringLiteral("wifi"));
    EXPECT_EQ(FJanela.AvisosDePerfis, 1);
    {
        TRoteiroModais modais;
        modais.Digitar(QStringLiteral("CASA DA PRAIA"));
        // "Sim" replaces the profile, then "Ok" closes the saved-message box.
        modais.Clicar("botaoSim");
        modais.Clicar("botaoOk");
        QTest::mouseClick(salvar, Qt::LeftButton);
    }
    perfis = FContexto->Perfis->Listar();
    ASSERT_EQ(perfis.size(), 1u);
    // The replacement takes the cable icon and the new adapter's automatic mode, and it is still
    // the only profile.
    EXPECT_EQ(perfis[0].Icone, QStringLiteral("cabo"));
    EXPECT_EQ(perfis[0].Config.Modo, miAutomatico);
    EXPECT_EQ(FJanela.AvisosDePerfis, 2);
}

} // namespace
