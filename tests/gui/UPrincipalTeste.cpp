/*
 * Drives the main window with fakes for the adapter inventory, the system theme and the page
 * factory, so each test can count what the window tells its pages. SetUp fills the installed
 * inventory with two fake adapters and installs a theme source that reads a flag the test flips.
 * Opcoes puts the database, the settings file and an extra language folder inside a temporary
 * directory, so settings written by one window are read back by the next window opened in the same
 * test. TTelasEspias hands out TPaginaEspia pages and counts each one built, which tells a page
 * built fresh from one reused. TearDown destroys the window before restoring the program's texts,
 * theme source and palette.
 */
#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "base/uFonteTema.h"
#include "base/uServico.h"
#include "base/uTraducao.h"
#include "dialogs/UAplicar.h"
#include "kit/uFormFundo.h"
#include "kit/uMensagens.h"
#include "kit/uUIKit.h"
#include "shell/UBandeja.h"
#include "shell/UPrincipal.h"
#include "shell/USobre.h"
#include "shell/UUtilidades.h"
#include "shell/uPagina.h"
#include "uAdaptadoresFalsos.h"
#include "uImpressaoQt.h"
#include "uJanelaModal.h"
#include "uTelas.h"

namespace
{

/// @brief A page that counts the notifications it hears.
class TPaginaEspia : public TPagina
{
public:
    using TPagina::TPagina;

    // Each counter starts at zero and goes up by one for each call of the matching notification;
    // tests compare these counters, not what the page shows.
    int Mostrada = 0;
    int AdaptadorMudou = 0;
    int PerfisMudaram = 0;
    int Diagnosticos = 0;
    int Medicoes = 0;

    void AoMostrar() override { ++Mostrada; }
    void AoMudarAdaptador() override { ++AdaptadorMudou; }
    void AoMudarPerfis() override { ++PerfisMudaram; }
    void AoPedirDiagnostico() override { ++Diagnosticos; }
    void AoPedirVelocidade() override { ++Medicoes; }

protected:
    // Builds only a header on a new content area, enough for the window to show the page.
    void Construir() override { CriarCabecalho(CriarConteudo(this), QStringLiteral("Espiã"), {}); }
};

/// @brief The program's dialogs with spy pages, counting the pages built.
class TTelasEspias : public TTelasDoPrograma
{
public:
    // The counter is held by reference, so it must outlive this factory; the fixture passes its
    // own FPaginasCriadas.
    explicit TTelasEspias(int& APaginasCriadas)
        : FPaginasCriadas(APaginasCriadas)
    {
    }

    // Ignores which page is asked for, so every id gets a spy, which is what lets Espia cast any
    // page. Every call counts, rebuilds after a theme or language change included.
    TPagina* NovaPagina(TPaginaId, TContexto& AContexto) override
    {
        ++FPaginasCriadas;
        return new TPaginaEspia(AContexto);
    }

private:
    int& FPaginasCriadas;
};

/// @brief The system's appearance as the test sets it.
class TFonteTemaFalsa : public IFonteTema
{
public:
    // Holds the flag by reference, so changing FSistemaEscuro changes the next answer without
    // installing a new source.
    explicit TFonteTemaFalsa(bool& AEscuro)
        : FEscuro(AEscuro)
    {
    }
    bool SistemaUsaTemaEscuro() const override { return FEscuro; }

private:
    bool& FEscuro;
};

/// Answers the next message box with the button named ABotao; its text goes to ATexto.
void Responder(const char* ABotao, QString* ATexto = nullptr)
{
    // Callers call this before the action that opens the box, as every test here does; the lambda
    // copies both pointers, so the string ATexto points to must still exist when the box opens.
    AoAbrirModal<TViewMensagens>([ABotao, ATexto](TViewMensagens* ACaixa) {
        if (ATexto)
            *ATexto = ACaixa->findChild<TUIRotulo*>(QStringLiteral("textoMensagem"))->Texto();
        // The button is found by object name, such as botaoSim or botaoNao; findChild yields null
        // for a name that matches nothing.
        QTest::mouseClick(ACaixa->findChild<TUIBotao*>(QLatin1String(ABotao)), Qt::LeftButton);
    });
}

/// Chooses entry AIndice of a drop-down list as the user would.
void Escolher(QComboBox* ALista, int AIndice)
{
    // ASSERT in a void helper leaves only this function, so the calling test keeps running after a
    // null list.
    ASSERT_NE(ALista, nullptr);
    ALista->setCurrentIndex(AIndice);
    // Qt emits activated only for user choices, not for setCurrentIndex, so it is emitted by hand
    // to look like a click.
    emit ALista->activated(AIndice);
}

// Five pages, which is why each notice to all pages adds 5 to the sums below.
constexpr TPaginaId TodasAsPaginas[] = {pgInicio, pgConfigIP, pgPerfis, pgDns, pgDiagnostico};

class PrincipalTeste : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every path from Opcoes lies inside this directory, so without it nothing can run.
        ASSERT_TRUE(FPasta.isValid());
        // Two adapters with distinct names and addresses; Rota names the one a fresh window picks
        // first.
        FInventario->Lista = {AdaptadorFalso(QStringLiteral("Cabo"), 2, QStringLiteral("192.168.0.20")),
                              AdaptadorFalso(QStringLiteral("Wi-Fi"), 3, QStringLiteral("192.168.1.30"))};
        FInventario->Rota = QStringLiteral("Cabo");
        // Installed before any window exists, so the window's first query already reaches the
        // fake.
        TServico<IFonteTema>::Instalar(std::make_shared<TFonteTemaFalsa>(FSistemaEscuro));
    }

    void TearDown() override
    {
        // The window goes first, while the services and texts it may use are still in place.
        FJanela.reset();
        IniciarTextos(std::make_shared<TLexico>(TLexico::DoPrograma()));
        TServico<IFonteTema>::Instalar(nullptr);
        DefinirPaleta(false);
        DefinirModoEscuroApp(false);
    }

    QString Arquivo(const QString& ANome) const { return FPasta.filePath(ANome); }

    TOpcoesPrincipal Opcoes()
    {
        TOpcoesPrincipal opcoes;
        opcoes.CaminhoBanco = Arquivo(QStringLiteral("db.sdb"));
        opcoes.CaminhoConfig = Arquivo(QStringLiteral("talvane.ini"));
        // The shipped language folder first, then a LANGS folder in the temporary directory, where
        // one test writes a damaged file.
        opcoes.PastasIdiomas = {QStringLiteral(TALVANE_FONTES "/LANGS"), Arquivo(QStringLiteral("LANGS"))};
        // A new factory each call, but all of them write into the same counter, so reopening a
        // window keeps counting.
        opcoes.Telas = std::make_shared<TTelasEspias>(FPaginasCriadas);
        return opcoes;
    }

    TFPrincipal& Abrir()
    {
        // A window still held in FJanela is destroyed only after the new one is built, which is
        // why tests that reopen reset FJanela first.
        FJanela = std::make_unique<TFPrincipal>(Opcoes());
        FJanela->show();
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(FJanela.get()));
        return *FJanela;
    }

    /// Opens the window and shows each page once, so that every page exists.
    TFPrincipal& AbrirComTodasAsPaginas()
    {
        TFPrincipal& janela = Abrir();
        for (TPaginaId pagina : TodasAsPaginas)
            janela.MostrarPagina(pagina);
        // Ends on the start page, so tests begin from it with all five pages built.
        janela.MostrarPagina(pgInicio);
        return janela;
    }

    // Dereferences without a check, so the page must exist; the cast holds because TTelasEspias
    // builds every page.
    TPaginaEspia& Espia(TPaginaId APagina) const { return *static_cast<TPaginaEspia*>(FJanela->Pagina(APagina)); }

    int SomaAdaptadorMudou() const
    {
        int soma = 0;
        for (TPaginaId pagina : TodasAsPaginas)
            soma += Espia(pagina).AdaptadorMudou;
        return soma;
    }

    // Searches all descendants of the window by object name; the result is null if none matches or
    // the type differs.
    template <typename T>
    T* Controle(const char* ANome) const
    {
        return FJanela->findChild<T*>(QLatin1String(ANome));
    }

    QTemporaryDir FPasta;
    // Tests edit its list between watch calls, and the window sees the edits on its next reload.
    TInventarioInstalado FInventario;
    // Read by the fake theme source; setting it and then calling SistemaMudouTema makes the system
    // look as if it changed theme.
    bool FSistemaEscuro = false;
    // Counts every page built by any window during one test, rebuilds included.
    int FPaginasCriadas = 0;
    // Held by pointer so a test can destroy the window and open another.
    std::unique_ptr<TFPrincipal> FJanela;
};

TEST_F(PrincipalTeste, AbreNaVisaoGeralComAPlacaDaRotaParaAInternet)
{
    TFPrincipal& janela = Abrir();
    EXPECT_EQ(janela.PaginaAtiva(), pgInicio);
    EXPECT_EQ(Espia(pgInicio).Mostrada, 1);
    ASSERT_NE(janela.Contexto().Atual(), nullptr);
    EXPECT_EQ(janela.Contexto().Atual()->Nome, QStringLiteral("Cabo"));
    EXPECT_EQ(Controle<QComboBox>("cbbPlaca")->currentText(), QStringLiteral("Cabo"));
    EXPECT_EQ(Controle<TUIChip>("chipEstado")->Caption(), QStringLiteral("Conectado"));
    // The info line joins the first address and the addressing mode with a middle dot.
    EXPECT_EQ(Controle<TUIRotulo>("lblInfo")->Texto(), QStringLiteral("192.168.0.20 · IP automático (DHCP)"));
}

TEST_F(PrincipalTeste, NavegacaoMostraUmaPaginaSoEChamaAoMostrar)
{
    TFPrincipal& janela = Abrir();
    // Clicking a sidebar item shows only its page and marks only that item selected.
    QTest::mouseClick(Controle<TUINavItem>("navPerfis"), Qt::LeftButton);

    EXPECT_EQ(janela.PaginaAtiva(), pgPerfis);
    EXPECT_EQ(Espia(pgPerfis).Mostrada, 1);
    for (TPaginaId pagina : TodasAsPaginas)
        EXPECT_EQ(janela.Pagina(pagina)->isVisible(), pagina == pgPerfis) << pagina;
    EXPECT_TRUE(Controle<TUINavItem>("navPerfis")->Selecionado());
    EXPECT_FALSE(Controle<TUINavItem>("navInicio")->Selecionado());

    // Pages reach other pages through the context only.
    janela.Contexto().Navegar(pgDns);
    EXPECT_EQ(janela.PaginaAtiva(), pgDns);
    EXPECT_EQ(Espia(pgDns).Mostrada, 1);
    // The page left behind keeps its count: leaving a page does not call AoMostrar on it again.
    EXPECT_EQ(Espia(pgPerfis).Mostrada, 1);
}

TEST_F(PrincipalTeste, VigiaSoAvisaAsPaginasQuandoAAssinaturaMuda)
{
    AbrirComTodasAsPaginas();
    // A first watch with nothing changed notifies no page.
    FJanela->VigiarAdaptadores();
    EXPECT_EQ(SomaAdaptadorMudou(), 0);

    // Each entry changes one field of the first adapter; the changes pile up, yet each one alone
    // must still be noticed.
    const std::vector<std::pair<const char*, std::function<void(TAdaptador&)>>> mudancas{
        {"cabo desligado", [](TAdaptador& A) { A.Conectado = false; }},
        {"DNS trocado fora do programa", [](TAdaptador& A) { A.Dns = {QStringLiteral("9.9.9.9")}; }},
        {"DNS fixado", [](TAdaptador& A) { A.DnsManual = true; }},
        {"novo endereço", [](TAdaptador& A) { A.IPs = {QStringLiteral("192.168.0.99")}; }},
        {"DHCP desligado", [](TAdaptador& A) { A.DhcpHabilitado = false; }},
    };
    int esperado = 0;
    for (const auto& [descricao, mudar] : mudancas)
    {
        mudar(FInventario->Lista.front());
        FJanela->VigiarAdaptadores();
        // Five pages hear once per change: 5 after the first change, 25 after all five.
        esperado += 5;
        EXPECT_EQ(SomaAdaptadorMudou(), esperado) << descricao;
        // A second watch with no further change adds nothing, so notices follow differences, not
        // calls.
        FJanela->VigiarAdaptadores();
        EXPECT_EQ(SomaAdaptadorMudou(), esperado) << descricao << ", sem mudança depois";
    }
    // The selection is kept by name across reloads.
    EXPECT_EQ(FJanela->Contexto().Atual()->Nome, QStringLiteral("Cabo"));
    // The chip shows the last state, since the first change cleared Conectado.
    EXPECT_EQ(Controle<TUIChip>("chipEstado")->Caption(), QStringLiteral("Desconectado"));
}

TEST_F(PrincipalTeste, VigiaEsperaEnquantoUmaJanelaModalEstaAbertaEAJanelaFicaEsmaecida)
{
    AbrirComTodasAsPaginas();
    // The dimming layer is the window's single TFormFundo child.
    auto* fundo = FJanela->findChild<TFormFundo*>();
    ASSERT_NE(fundo, nullptr);
    // Changed before the dialog opens, so a watch that ran during it would notify the pages.
    FInventario->Lista.front().Conectado = false;
    {
        QDialog dialogo(FJanela.get());
        dialogo.setModal(true);
        dialogo.show();
        // Confirms Qt sees the dialog as the active modal, the state the watch waits out.
        ASSERT_EQ(QApplication::activeModalWidget(), &dialogo);
        EXPECT_TRUE(fundo->isVisible());
        FJanela->VigiarAdaptadores();
        EXPECT_EQ(SomaAdaptadorMudou(), 0);
        dialogo.hide();
        EXPECT_FALSE(fundo->isVisible());
    }
    // With the dialog hidden, the watch finds the earlier change and notifies each of the five
    // pages once.
    FJanela->VigiarAdaptadores();
    EXPECT_EQ(SomaAdaptadorMudou(), 5);
}

TEST_F(PrincipalTeste, SemPlacaOChipDizNenhumaPlacaEAVigiaAchaAQueAparecer)
{
    FInventario->Lista.clear();
    AbrirComTodasAsPaginas();
    // With an empty list there is no current adapter, and the chip reports failure.
    EXPECT_EQ(FJanela->Contexto().Atual(), nullptr);
    EXPECT_EQ(Controle<TUIChip>("chipEstado")->Caption(), QStringLiteral("Nenhuma placa"));
    EXPECT_EQ(Controle<TUIChip>("chipEstado")->Estado(), ueFalha);
    EXPECT_EQ(Controle<TUIRotulo>("lblInfo")->Texto(), QStringLiteral("Nenhuma placa de rede ativa foi encontrada."));

    FInventario->Lista = {AdaptadorFalso(QStringLiteral("Wi-Fi"), 3, QStringLiteral("10.0.0.5"))};
    // An adapter that appears later is found by the watch and becomes current.
    FJanela->VigiarAdaptadores();
    ASSERT_NE(FJanela->Contexto().Atual(), nullptr);
    EXPECT_EQ(SomaAdaptadorMudou(), 5);
    EXPECT_EQ(Controle<TUIChip>("chipEstado")->Caption(), QStringLiteral("Conectado"));
}

TEST_F(PrincipalTeste, ChipELinhaDeInformacaoSeguemAPlaca)
{
    struct TCaso
    {
        const char* Descricao;
        TAdaptador Adaptador;
        TUIEstado Estado;
        QString Chip;
        QString Info;
    };
    // Differs from the connected case in its last two arguments; its Config, saved as the
    // Escritório profile, makes the info line name that profile instead of the DHCP mode.
    TAdaptador fixo = AdaptadorFalso(QStringLiteral("Cabo"), 2, QStringLiteral("192.168.0.20"), true, false);
    const std::vector<TCaso> casos{
        {"conectado", AdaptadorFalso(QStringLiteral("Cabo"), 2, QStringLiteral("192.168.0.20")), ueOk,
         QStringLiteral("Conectado"), QStringLiteral("192.168.0.20 · IP automático (DHCP)")},
        {"sem IP válido", AdaptadorFalso(QStringLiteral("Cabo"), 2, QStringLiteral("169.254.3.4")), ueAviso,
         QStringLiteral("Sem IP válido"), QStringLiteral("169.254.3.4 · IP automático (DHCP)")},
        {"sem endereço IPv4", AdaptadorFalso(QStringLiteral("Cabo"), 2, {}), ueAviso, QStringLiteral("Sem IP válido"),
         QStringLiteral("IP automático (DHCP)")},
        {"desconectado", AdaptadorFalso(QStringLiteral("Cabo"), 2, {}, false), ueFalha,
         QStringLiteral("Desconectado"), QStringLiteral("IP automático (DHCP)")},
        {"fixo de um perfil", fixo, ueOk, QStringLiteral("Conectado"), QStringLiteral("192.168.0.20 · perfil Escritório")},
    };
    // The window opens on the first case's adapter; each case then replaces the whole list.
    FInventario->Lista = {casos.front().Adaptador};
    Abrir();
    TPerfil escritorio;
    escritorio.Nome = QStringLiteral("Escritório");
    escritorio.Config = fixo.Config();
    FJanela->Contexto().Perfis->Salvar(escritorio);
    TPerfil automatico;
    automatico.Nome = QStringLiteral("Casa");
    FJanela->Contexto().Perfis->Salvar(automatico);

    for (const TCaso& caso : casos)
    {
        FInventario->Lista = {caso.Adaptador};
        // Recarregar rereads the inventory at once, without the watch.
        FJanela->Contexto().Recarregar();
        EXPECT_EQ(Controle<TUIChip>("chipEstado")->Estado(), caso.Estado) << caso.Descricao;
        EXPECT_EQ(Controle<TUIChip>("chipEstado")->Caption(), caso.Chip) << caso.Descricao;
        // An automatic profile in use still shows the mode, not the profile's name.
        EXPECT_EQ(Controle<TUIRotulo>("lblInfo")->Texto(), caso.Info) << caso.Descricao;
    }
}

TEST_F(PrincipalTeste, EscolherOutraPlacaAvisaAsPaginasEGuardaONome)
{
    AbrirComTodasAsPaginas();
    auto* lista = Controle<QComboBox>("cbbPlaca");
    Escolher(lista, lista->findText(QStringLiteral("Wi-Fi")));
    EXPECT_EQ(FJanela->Contexto().Atual()->Nome, QStringLiteral("Wi-Fi"));
    // Choosing another adapter notifies each of the five pages once.
    EXPECT_EQ(SomaAdaptadorMudou(), 5);
    EXPECT_EQ(Controle<TUIRotulo>("lblInfo")->Texto(), QStringLiteral("192.168.1.30 · IP automático (DHCP)"));

    // Destroying the window leaves UltimoAdaptador in the settings file, which the check below
    // reads directly.
    FJanela.reset();
    EXPECT_EQ(QSettings(Arquivo(QStringLiteral("talvane.ini")), QSettings::IniFormat).value("UltimoAdaptador"),
              QStringLiteral("Wi-Fi"));
    // The new window prefers the saved name over Rota, which still names Cabo.
    Abrir();
    EXPECT_EQ(FJanela->Contexto().Atual()->Nome, QStringLiteral("Wi-Fi"));
}

TEST_F(PrincipalTeste, FecharPerguntaEFicaAbertaComNao)
{
    Abrir();
    // Counts Encerrada; a refused close must emit none.
    QSignalSpy encerrada(FJanela.get(), &TFPrincipal::Encerrada);
    QString pergunta;
    // The answer is queued before close(), which asks for confirmation in a message box.
    Responder("botaoNao", &pergunta);
    FJanela->close();
    EXPECT_EQ(pergunta, QStringLiteral("Deseja fechar o aplicativo?"));
    EXPECT_TRUE(FJanela->isVisible());
    EXPECT_EQ(encerrada.count(), 0);

    Responder("botaoSim");
    FJanela->close();
    EXPECT_FALSE(FJanela->isVisible());
    EXPECT_EQ(encerrada.count(), 1);
}

TEST_F(PrincipalTeste, AjudaAbreAJanelaDeAjudaEEsmaeceAPrincipal)
{
    Abrir();
    bool esmaecida = false;
    // The dimming is sampled while the help dialog is still open, before accept closes it.
    AoAbrirModal<TFSobre>([this, &esmaecida](TFSobre* AAjuda) {
        esmaecida = FJanela->findChild<TFormFundo*>()->isVisible();
        AAjuda->accept();
    });
    QTest::mouseClick(Controle<TUINavItem>("navAjuda"), Qt::LeftButton);
    EXPECT_TRUE(esmaecida);
    EXPECT_FALSE(FJanela->findChild<TFormFundo*>()->isVisible());
}

TEST_F(PrincipalTeste, SobreAbreOMenuComAVersaoEOsComandos)
{
    Abrir();
    QTest::mouseClick(Controle<TUINavItem>("navSobre"), Qt::LeftButton);
    // The menu opened by the click is still visible here; it is hidden at the end of the test.
    QMenu* menu = FJanela->MenuMais();
    EXPECT_TRUE(menu->isVisible());
    QStringList textos;
    // Separators are skipped and disabled entries are marked, so the list checks each command's
    // text and whether it is enabled.
    for (const QAction* acao : menu->actions())
        if (!acao->isSeparator())
            textos << acao->text() + (acao->isEnabled() ? QString() : QStringLiteral(" (desabilitado)"));
    // Only the version entry is expected disabled.
    EXPECT_EQ(textos, (QStringList{QStringLiteral("Versão %1 (desabilitado)").arg(TUtil::VersaoDoPrograma()),
                                   QStringLiteral("Ajuda: o que é IP fixo e automático"),
                                   QStringLiteral("Criar atalho na área de trabalho"), QStringLiteral("Site da Quimbra"),
                                   QStringLiteral("Política de privacidade")}));
    menu->hide();
}

TEST_F(PrincipalTeste, SairDaBandejaFechaSemPerguntar)
{
    Abrir();
    QSignalSpy encerrada(FJanela.get(), &TFPrincipal::Encerrada);
    // Sair closes without asking, so no message box opens and no Responder is queued.
    FJanela->Sair();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(FJanela->isVisible());
    EXPECT_EQ(encerrada.count(), 1);
}

TEST_F(PrincipalTeste, MinimizarSemBandejaNaoEscondeAJanela)
{
    Abrir();
    // Fails here on a platform with a tray, where the check below would mean something else.
    ASSERT_FALSE(FJanela->Bandeja()->Visivel()) << "the offscreen platform has no tray";
    FJanela->showMinimized();
    // Gives the window's response to minimizing time to run before the check.
    QTest::qWait(20);
    EXPECT_FALSE(FJanela->isHidden());
}

// A page is built when first shown; a theme change drops the built ones and builds the
// shown one again at once, the others when they are next shown.
TEST_F(PrincipalTeste, PaginasNascemAoSeremMostradas)
{
    TFPrincipal& janela = Abrir();
    // Opening builds only the start page.
    EXPECT_EQ(FPaginasCriadas, 1);
    janela.MostrarPagina(pgDns);
    janela.MostrarPagina(pgInicio);
    janela.MostrarPagina(pgDns);
    // Showing DNS twice builds it once: 1 + 1 = 2.
    EXPECT_EQ(FPaginasCriadas, 2);
    // Asked for by the context, the diagnostics page is built to answer.
    janela.Contexto().Diagnosticar();
    // Diagnostics had never been shown, so the request builds it: the third page.
    EXPECT_EQ(FPaginasCriadas, 3);
    EXPECT_EQ(Espia(pgDiagnostico).Diagnosticos, 1);
}

TEST_F(PrincipalTeste, TrocarDeTemaReconstroiAsPaginasEOMesmoTemaNao)
{
    TFPrincipal& janela = Abrir();
    janela.MostrarPagina(pgDns);
    ASSERT_FALSE(TemaEscuroAtivo());
    const int criadas = FPaginasCriadas;
    // A QPointer turns null when its page is deleted, which shows the theme change destroyed the
    // old pages.
    QPointer<TPagina> antiga = janela.Pagina(pgDns);
    QPointer<TPagina> inicio = janela.Pagina(pgInicio);
    auto* tema = Controle<QComboBox>("cbbTema");

    // Index 2 is dark, as TemaEscuroAtivo confirms; 1 is light, and 0 follows the system.
    Escolher(tema, 2);
    EXPECT_TRUE(TemaEscuroAtivo());
    // Only the shown DNS page is built again, one more, though the start page was dropped too.
    EXPECT_EQ(FPaginasCriadas, criadas + 1);
    EXPECT_TRUE(antiga.isNull());
    EXPECT_TRUE(inicio.isNull());
    EXPECT_EQ(janela.PaginaAtiva(), pgDns);
    EXPECT_EQ(Espia(pgDns).Mostrada, 1);
    EXPECT_EQ(janela.Contexto().Config.Tema(), 2);

    // Choosing the theme already in use rebuilds nothing.
    Escolher(tema, 2);
    EXPECT_EQ(FPaginasCriadas, criadas + 1);
    Escolher(tema, 1);
    EXPECT_FALSE(TemaEscuroAtivo());
    EXPECT_EQ(FPaginasCriadas, criadas + 2);
    // Following a light system while light already: nothing to rebuild.
    Escolher(tema, 0);
    // The fake system is light, so 0 keeps the light look and rebuilds nothing, yet the choice is
    // still saved.
    EXPECT_EQ(FPaginasCriadas, criadas + 2);
    EXPECT_EQ(QSettings(Arquivo(QStringLiteral("talvane.ini")), QSettings::IniFormat).value("Tema").toInt(), 0);
    janela.MostrarPagina(pgInicio);
    // The start page, dropped by the earlier rebuild, is built when shown again.
    EXPECT_EQ(FPaginasCriadas, criadas + 3);
}

TEST_F(PrincipalTeste, OSistemaMudandoDeTemaSoContaAoSeguiLo)
{
    TFPrincipal& janela = Abrir();
    const int criadas = FPaginasCriadas;
    // Setting the flag alone changes nothing until SistemaMudouTema asks the fake again.
    FSistemaEscuro = true;
    janela.SistemaMudouTema();
    EXPECT_TRUE(TemaEscuroAtivo());
    EXPECT_EQ(FPaginasCriadas, criadas + 1);
    // A second notice with the same answer rebuilds nothing.
    janela.SistemaMudouTema();
    EXPECT_EQ(FPaginasCriadas, criadas + 1);

    // After dark is chosen explicitly (2), the system turning light is ignored.
    Escolher(Controle<QComboBox>("cbbTema"), 2);
    FSistemaEscuro = false;
    janela.SistemaMudouTema();
    EXPECT_TRUE(TemaEscuroAtivo());
    EXPECT_EQ(FPaginasCriadas, criadas + 1);
}

TEST_F(PrincipalTeste, TrocarDeIdiomaMantemPaginaEPlacaETraduzABarraLateral)
{
    TFPrincipal& janela = Abrir();
    // Index 1 is Wi-Fi, the second adapter in SetUp's list.
    Escolher(Controle<QComboBox>("cbbPlaca"), 1);
    janela.MostrarPagina(pgDiagnostico);
    auto* idioma = Controle<QComboBox>("cbbIdioma");
    const int ingles = idioma->findText(QStringLiteral("English"));
    ASSERT_GE(ingles, 0) << idioma->count();
    const int criadas = FPaginasCriadas;

    Escolher(idioma, ingles);
    // A language change rebuilds only the shown page, as a theme change does.
    EXPECT_EQ(FPaginasCriadas, criadas + 1);
    EXPECT_EQ(janela.PaginaAtiva(), pgDiagnostico);
    EXPECT_TRUE(janela.Pagina(pgDiagnostico)->isVisible());
    EXPECT_EQ(Espia(pgDiagnostico).Mostrada, 1);
    EXPECT_EQ(janela.Contexto().Atual()->Nome, QStringLiteral("Wi-Fi"));
    EXPECT_EQ(Controle<QComboBox>("cbbPlaca")->currentText(), QStringLiteral("Wi-Fi"));

    // A separate lexicon loaded with the English file gives the expected translations without
    // going through the window.
    TLexico lexico = TLexico::DoPrograma();
    ASSERT_EQ(lexico.CarregarIdioma(QStringLiteral(TALVANE_FONTES "/LANGS/en.lng")), QString());
    // Finds the Portuguese project text and returns its English text, or an empty string when no
    // entry matches.
    const auto emIngles = [&lexico](const QString& APortugues) {
        for (int i = 0; i < lexico.Quantidade(); ++i)
            if (lexico.TextoDeProjeto(i) == APortugues)
                return lexico.TextoAtual(i);
        return QString();
    };
    EXPECT_EQ(Controle<TUINavItem>("navInicio")->Caption(), emIngles(QStringLiteral("Visão geral")));
    // Guards against an untranslated text, which would let the check above pass without any
    // translation.
    EXPECT_NE(Controle<TUINavItem>("navInicio")->Caption(), QStringLiteral("Visão geral"));
    EXPECT_EQ(Controle<TUINavItem>("navSobre")->Caption(), emIngles(QStringLiteral("Sobre")));
    EXPECT_EQ(Controle<QComboBox>("cbbTema")->itemText(2), emIngles(QStringLiteral("Escuro")));
    EXPECT_EQ(Controle<TUIChip>("chipEstado")->Caption(), emIngles(QStringLiteral("Conectado")));

    // Remembered for the next start.
    FJanela.reset();
    Abrir();
    EXPECT_EQ(Controle<TUINavItem>("navInicio")->Caption(), emIngles(QStringLiteral("Visão geral")));
    // The second window reads the language from the settings file.
    EXPECT_EQ(Controle<QComboBox>("cbbIdioma")->currentText(), QStringLiteral("English"));
    // Index 0 brings Portuguese back.
    Escolher(Controle<QComboBox>("cbbIdioma"), 0);
    EXPECT_EQ(Controle<TUINavItem>("navInicio")->Caption(), QStringLiteral("Visão geral"));
}

TEST_F(PrincipalTeste, ArquivoDeIdiomaDanificadoExplicaEMantemOIdioma)
{
    // This LANGS folder is the second language folder in Opcoes.
    ASSERT_TRUE(QDir().mkpath(Arquivo(QStringLiteral("LANGS"))));
    QFile ruim(Arquivo(QStringLiteral("LANGS/ruim.lng")));
    ASSERT_TRUE(ruim.open(QIODevice::WriteOnly));
    // A header and one good entry, followed by a line with no equals sign.
    ruim.write("LANGUAGE_FILE\nNAME=Ruim\n3=Apply\nisto não é uma entrada\n");
    ruim.close();

    Abrir();
    auto* idioma = Controle<QComboBox>("cbbIdioma");
    // findText matches case-sensitively by default, so this finds the file name, not the Ruim from
    // its NAME line.
    const int indice = idioma->findText(QStringLiteral("ruim"));
    ASSERT_GE(indice, 0) << "a damaged file is listed by its file name";
    const int criadas = FPaginasCriadas;
    QString explicacao;
    // The explanation box is answered with OK, and its text is kept.
    Responder("botaoOk", &explicacao);
    Escolher(idioma, indice);

    EXPECT_TRUE(explicacao.contains(QStringLiteral("ruim.lng"))) << explicacao.toStdString();
    // The list goes back to index 0, the language in use, and no page is rebuilt.
    EXPECT_EQ(idioma->currentIndex(), 0);
    EXPECT_EQ(FPaginasCriadas, criadas);
    EXPECT_EQ(Controle<TUINavItem>("navInicio")->Caption(), QStringLiteral("Visão geral"));
}

TEST_F(PrincipalTeste, BancoDanificadoNaoDerrubaEDizQualArquivo)
{
    QFile banco(Arquivo(QStringLiteral("db.sdb")));
    ASSERT_TRUE(banco.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x': a file that exists but is no database.
    banco.write(QByteArray(4096, 'x'));
    banco.close();

    try
    {
        // Built without showing, since the failure is expected from the constructor.
        TFPrincipal janela(Opcoes());
        FAIL() << "a damaged database must be reported";
    }
    catch (const std::exception& erro)
    {
        // The message must name the file in the platform's native separators.
        EXPECT_TRUE(QString::fromUtf8(erro.what()).contains(QDir::toNativeSeparators(Arquivo(QStringLiteral("db.sdb")))))
            << erro.what();
    }
    // The unchanged size shows the damaged file was neither truncated nor replaced.
    EXPECT_EQ(QFile(Arquivo(QStringLiteral("db.sdb"))).size(), 4096) << "the file is left as it was";
}

TEST_F(PrincipalTeste, DiagnosticoEVelocidadeLevamAPaginaDeDiagnostico)
{
    Abrir();
    TContexto& contexto = FJanela->Contexto();
    TBandeja* bandeja = FJanela->Bandeja();
    struct TCaminho
    {
        const char* Descricao;
        std::function<void()> Seguir;
        int Diagnosticos;
        int Medicoes;
    };
    // Counts add up over the paths: measuring adds a measurement without a diagnosis, and the tray
    // command adds a second diagnosis.
    const std::vector<TCaminho> caminhos{
        {"diagnosticar", [&] { contexto.Diagnosticar(); }, 1, 0},
        {"medir a velocidade", [&] { contexto.MedirVelocidade(); }, 1, 1},
        {"verificar conexão na bandeja",
         [&] {
             // MontarMenu is called first so that Menu holds its actions.
             bandeja->MontarMenu();
             for (QAction* acao : bandeja->Menu()->actions())
                 if (acao->text() == QStringLiteral("Verificar conexão"))
                     acao->trigger();
         },
         2, 1},
    };
    // The page is shown first, then asked to start its test.
    for (const TCaminho& caminho : caminhos)
    {
        // Each path starts from the start page, so ending on diagnostics shows that the path
        // itself navigates.
        FJanela->MostrarPagina(pgInicio);
        caminho.Seguir();
        EXPECT_EQ(FJanela->PaginaAtiva(), pgDiagnostico) << caminho.Descricao;
        EXPECT_EQ(Espia(pgDiagnostico).Diagnosticos, caminho.Diagnosticos) << caminho.Descricao;
        EXPECT_EQ(Espia(pgDiagnostico).Medicoes, caminho.Medicoes) << caminho.Descricao;
    }
    // The start page, active when each request came, received none of them.
    EXPECT_EQ(Espia(pgInicio).Diagnosticos + Espia(pgInicio).Medicoes, 0);
}

TEST_F(PrincipalTeste, PerfisAlteradosAvisaTodasAsPaginas)
{
    AbrirComTodasAsPaginas();
    // Raised on the context, the notice reaches each of the five pages once.
    FJanela->Contexto().PerfisMudaram();
    for (TPaginaId pagina : TodasAsPaginas)
        EXPECT_EQ(Espia(pagina).PerfisMudaram, 1) << pagina;
}

} // namespace

TEST_F(PrincipalTeste, AplicarSemPlacaAvisaENaoAbreOAssistente)
{
    FInventario->Lista.clear();
    Abrir();
    QString aviso;
    // Captures by reference; the box opens during Aplicar, while aviso is still in scope.
    AoAbrirModal<TViewMensagens>([&](TViewMensagens* ACaixa) {
        aviso = ACaixa->findChild<TUIRotulo*>(QStringLiteral("textoMensagem"))->Texto();
        ACaixa->accept();
    });
    // With no adapter, Aplicar warns and returns false without opening the wizard.
    EXPECT_FALSE(FJanela->Contexto().Aplicar(TConfigIP::Automatica(), {}, false));
    EXPECT_EQ(aviso, QStringLiteral("Selecione a placa de rede desejada!"));
}

TEST_F(PrincipalTeste, AssistentePausaAVigiaEAsPaginasSabemDaPlacaDepois)
{
    Abrir();
    // Baseline before the wizard opens.
    const int antes = SomaAdaptadorMudou();
    int durante = -1;
    // While the wizard is open, the handler changes the DNS and runs the watch.
    AoAbrirModal<TFAplicar>([&](TFAplicar* AAssistente) {
        FInventario->Lista.front().Dns = {QStringLiteral("9.9.9.9")};
        FJanela->VigiarAdaptadores();
        durante = SomaAdaptadorMudou();
        // Rejecting the wizard makes Aplicar return false.
        AAssistente->reject();
    });
    EXPECT_FALSE(FJanela->Contexto().Aplicar(TConfigIP::Automatica(), {}, false));
    EXPECT_EQ(durante, antes) << "the watch must not reload while the wizard is open";
    // After the wizard closes, the change reaches each of the five pages once: five more.
    EXPECT_EQ(SomaAdaptadorMudou(), antes + 5) << "the pages hear of the adapter after the wizard";
    EXPECT_EQ(FJanela->Contexto().Atual()->Dns, QStringList{QStringLiteral("9.9.9.9")});
}
