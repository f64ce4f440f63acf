/*
 * Drives the main window, with its real pages, over a fake adapter inventory and fake probes that
 * always succeed, and checks it from the keyboard. The fixture installs both fakes before the
 * window is built, so every page loads against the same made-up network. Each test moves with
 * Ctrl+digit, Tab, Shift+Tab or Esc, then asks the helpers ProblemasDeAcessibilidade and
 * ForaDaOrdemDeLeitura for a list of complaints, where an empty list is a pass. The last test
 * builds each dialog on its own over the window's context and checks its names, its tab ring and
 * its closing on Esc.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include "dialogs/UAplicar.h"
#include "dialogs/USenha.h"
#include "kit/uMensagens.h"
#include "kit/uUIKit.h"
#include "pages/UHistoricoVelocidade.h"
#include "pages/UPerfilEditor.h"
#include "shell/UPrincipal.h"
#include "shell/USobre.h"
#include "storage/uPerfis.h"
#include "uAdaptadoresFalsos.h"
#include "uImpressaoQt.h"
#include "uPercursoAcessivel.h"
#include "uSondasFalsas.h"
#include "uTelas.h"

using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;

namespace
{

/// @brief The program's main window with its real pages, on a healthy made-up network.
class Acessibilidade : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The database and config file live in this folder, so a folder that could not be made
        // stops the test before any window exists.
        ASSERT_TRUE(FPasta.isValid());
        // Two connected adapters on different /24 networks; Rota names Cabo, so the fake inventory
        // gives index 2 as the interface of the route.
        FInventario->Lista = {AdaptadorFalso(QStringLiteral("Cabo"), 2, QStringLiteral("192.168.0.20")),
                              AdaptadorFalso(QStringLiteral("Wi-Fi"), 3, QStringLiteral("192.168.1.30"))};
        FInventario->Rota = QStringLiteral("Cabo");
        // Any echo to any address comes back answered, so no address on any page looks
        // unreachable.
        ON_CALL(*FSondas, EcoIPv4(_, _, _)).WillByDefault([](const QString& AIP, uint32_t, uint8_t) {
            return Eco(AIP, 2);
        });
        // DNS queries, name lookups and the HTTP check all succeed with fixed times, so no probe
        // reports a failure.
        ON_CALL(*FSondas, ConsultarDns(_, _, _)).WillByDefault(Return(TResultadoTempo{true, 11}));
        ON_CALL(*FSondas, ResolverNome(_)).WillByDefault(Return(TResultadoTempo{true, 11}));
        ON_CALL(*FSondas, TestarHttp()).WillByDefault(Return(TResultadoTempo{true, 40}));

        // The database and config point into the temporary folder; language files come from the
        // source tree's LANGS folder.
        TOpcoesPrincipal opcoes;
        opcoes.CaminhoBanco = FPasta.filePath(QStringLiteral("db.sdb"));
        opcoes.CaminhoConfig = FPasta.filePath(QStringLiteral("talvane.ini"));
        opcoes.PastasIdiomas = {QStringLiteral(TALVANE_FONTES "/LANGS")};
        opcoes.Telas = std::make_shared<TTelasDoPrograma>();
        FJanela = std::make_unique<TFPrincipal>(std::move(opcoes));
        // The window must be active, otherwise the shortcuts and the focus checks in the tests
        // would land on another window.
        FJanela->show();
        FJanela->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(FJanela.get()));
    }

    // The window goes first and pending events are then processed, so deferred deletions run while
    // the fake inventory and probes are still installed.
    void TearDown() override
    {
        FJanela.reset();
        QApplication::processEvents();
    }

    QTemporaryDir FPasta;
    TInventarioInstalado FInventario;
    // Declared before FJanela, so the fakes are removed only after the window is destroyed.
    TSondasInstaladas<NiceMock<TSondasFalsas>> FSondas;
    std::unique_ptr<TFPrincipal> FJanela;
};

TEST_F(Acessibilidade, CadaPaginaAbreComCtrlNumeroETodoControleTemNomeEPapel)
{
    // Profiles, so that the profiles page shows a card per profile, each with its buttons.
    for (const QString& nome : {QStringLiteral("Casa"), QStringLiteral("Escritório")})
    {
        // A manual profile with a fixed address and mask; two are saved so the profiles page has
        // several cards to inspect.
        TPerfil perfil;
        perfil.Nome = nome;
        perfil.Config.Modo = miManual;
        perfil.Config.IP = QStringLiteral("10.0.0.40");
        perfil.Config.Mascara = QStringLiteral("255.255.255.0");
        FJanela->Contexto().Perfis->Salvar(perfil);
    }
    // Tells the window the stored profiles changed, so the profiles page rebuilds its cards before
    // it is visited.
    FJanela->PerfisAlterados();
    // Page id and sidebar object name for each shortcut, indexed by the digit minus one.
    const struct
    {
        TPaginaId Pagina;
        const char* Item;
    } paginas[] = {{pgInicio, "navInicio"}, {pgConfigIP, "navConfigIP"}, {pgPerfis, "navPerfis"},
                   {pgDns, "navDns"}, {pgDiagnostico, "navDiagnostico"}};
    // Ctrl+5 down to Ctrl+1, so the run visits every page and ends on the start page.
    for (int i = 4; i >= 0; --i)
    {
        // Qt::Key_1 + i is the digit i+1: for i = 2 this sends Ctrl+3, which must open pgPerfis.
        QTest::keyClick(FJanela.get(), static_cast<Qt::Key>(Qt::Key_1 + i), Qt::ControlModifier);
        ASSERT_EQ(FJanela->PaginaAtiva(), paginas[i].Pagina) << i;
        // The keyboard lands on the page's entry of the sidebar.
        EXPECT_EQ(QApplication::focusWidget(), FJanela->findChild<TUINavItem*>(QLatin1String(paginas[i].Item))) << i;
        // A short wait lets the new page finish laying out before its controls are inspected.
        QTest::qWait(20);
        // An empty list means every control on this page has a name and a role.
        EXPECT_EQ(ProblemasDeAcessibilidade(FJanela.get()), QStringList()) << i;
    }
}

TEST_F(Acessibilidade, TabPercorreAJanelaSemPrenderOFoco)
{
    // On every page, starting from the first sidebar entry, Tab visits every interactive
    // control once, in the order the window reads, and comes back; Shift+Tab walks the same
    // ring backwards.
    for (int pagina = 0; pagina <= pgDiagnostico; ++pagina)
    {
        // Relies on page ids running from 0 up to pgDiagnostico in the same order as the
        // Ctrl+digit shortcuts.
        QTest::keyClick(FJanela.get(), static_cast<Qt::Key>(Qt::Key_1 + pagina), Qt::ControlModifier);
        ASSERT_EQ(FJanela->PaginaAtiva(), pagina);
        QWidget* inicio = FJanela->findChild<TUINavItem*>(QStringLiteral("navInicio"));
        // The walk starts on navInicio, and the next line requires it to leave the focus back
        // there.
        const QWidgetList ida = PercursoDoTab(inicio);
        ASSERT_EQ(QApplication::focusWidget(), inicio) << pagina;
        // More than ten stops: the nine sidebar stops checked below plus controls of the page
        // itself.
        EXPECT_GT(ida.size(), 10) << pagina;
        EXPECT_EQ(ForaDaOrdemDeLeitura(ida), QStringList()) << pagina;
        // Down the sidebar first, in the order it reads: its entries, then the theme and the
        // language at its foot.
        QStringList sidebar;
        for (int i = 0; i < 9; ++i)
            sidebar << ida[i]->objectName();
        EXPECT_EQ(sidebar, (QStringList{"navInicio", "navConfigIP", "navPerfis", "navDns", "navDiagnostico", "navAjuda",
                                        "navSobre", "cbbTema", "cbbIdioma"}))
            << pagina;
        // Shift+Tab is pressed as many times as Tab was; prepending each landing reverses the
        // backward walk, so the lists match only if Backtab retraces every stop and ends back on
        // navInicio.
        QWidgetList volta;
        for (qsizetype passo = 0; passo < ida.size(); ++passo)
        {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            volta.prepend(QApplication::focusWidget());
        }
        EXPECT_EQ(volta, ida) << pagina;
    }
}

TEST_F(Acessibilidade, JanelasDeDialogoTemNomesEFechamComEsc)
{
    // Needs a selected adapter; the fixture's inventory supplies two.
    TContexto& contexto = FJanela->Contexto();
    ASSERT_NE(contexto.Atual(), nullptr);
    TConfigIP nova = contexto.Atual()->Config();
    nova.DnsAutomatico = false;
    nova.Dns1 = QStringLiteral("9.9.9.9");
    // An apply callback that only returns an empty result, so the assistant never reaches the
    // system.
    const auto aplicarNada = [](const QString&, const TConfigIP&, bool) { return TResultadoAplicar{}; };
    // Factories rather than dialogs: each dialog is built inside the loop and destroyed at the end
    // of its own iteration.
    const struct
    {
        const char* Nome;
        std::function<std::unique_ptr<QDialog>()> Criar;
    } janelas[] = {
        {"sobre", [&] { return std::make_unique<TFSobre>(FJanela.get()); }},
        {"perfil", [&] { return std::make_unique<TFPerfilEditor>(contexto, FJanela.get()); }},
        {"historico", [&] { return std::make_unique<TFHistoricoVelocidade>(FJanela.get(), contexto); }},
        {"senha",
         [&] {
             return std::make_unique<TFSenha>(
                 TPedidoSenha{QStringLiteral("talvane"), QStringLiteral("Autenticação necessária"), QStringLiteral("ana"), {}},
                 FJanela.get());
         }},
        {"pergunta",
         [&] {
             return std::make_unique<TViewMensagens>(QStringLiteral("Talvane"), QStringLiteral("Aplicar agora?"),
                                                     TMsgTipo::Escolha, QList<TMsgBotoes>{mbSim, mbNao}, FJanela.get());
         }},
        {"assistente",
         [&] {
             return std::make_unique<TFAplicar>(FJanela.get(), contexto, *contexto.Atual(), nova, QString(), false,
                                                aplicarNada);
         }},
    };
    for (const auto& item : janelas)
    {
        // Each dialog is parented to the main window but owned by this unique_ptr.
        std::unique_ptr<QDialog> janela = item.Criar();
        janela->show();
        janela->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(janela.get())) << item.Nome;
        EXPECT_EQ(ProblemasDeAcessibilidade(janela.get()), QStringList()) << item.Nome;
        // From where the window puts the focus, or where a first Tab takes it.
        if (!janela->focusWidget())
            QTest::keyClick(janela.get(), Qt::Key_Tab);
        QWidget* primeiro = janela->focusWidget();
        ASSERT_NE(primeiro, nullptr) << item.Nome;
        const QWidgetList percurso = PercursoDoTab(primeiro);
        // The Tab ring must bring the focus back to where it started.
        EXPECT_EQ(janela->focusWidget(), primeiro) << item.Nome;
        EXPECT_EQ(ForaDaOrdemDeLeitura(percurso), QStringList()) << item.Nome;
        // Esc goes to the focused widget as a real key would, or to the dialog itself when nothing
        // holds the focus.
        QTest::keyClick(janela->focusWidget() ? janela->focusWidget() : janela.get(), Qt::Key_Escape);
        // Every dialog in the table must close on Esc, whatever buttons it has.
        EXPECT_FALSE(janela->isVisible()) << item.Nome;
    }
}

} // namespace
