/*
 * Tests the profiles page by building it over a real profile repository and settings file in a
 * temporary folder, with a fake main window that records each apply request and each
 * profiles-changed notice. SetUp prepares the context and a visible host area; each test saves
 * profiles through the repository, sets the adapter, then calls Abrir to mount the page and reads
 * cards back by object name. Dialogs are answered by a TRoteiroModais script, which must exist
 * before the click that opens the dialog. State is checked both on screen and in the repository
 * itself.
 */
#include <exception>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <QTest>

#include "kit/uMensagens.h"
#include "kit/uUIKit.h"
#include "pages/UPerfilEditor.h"
#include "pages/uPaginaPerfis.h"
#include "uAdaptadoresFalsos.h"
#include "uImpressaoQt.h"
#include "uJanelaFalsa.h"
#include "uRoteiroModais.h"

// The profiles page over a profile store in a temporary database, settings in a temporary
// INI file and a main window that only writes down what it is asked.

namespace
{

// Chip captions: "Em uso" goes on the card whose configuration matches the adapter's current one,
// and "Padrão" on the default card when it is not the one in use.
const QString EmUso = QStringLiteral("Em uso");
const QString Padrao = QStringLiteral("Padrão");

/// A fixed configuration with DNS from the router.
TConfigIP Fixa(const QString& AIP, const QString& AGateway = QStringLiteral("192.168.0.1"),
               const QString& AMascara = QStringLiteral("255.255.255.0"))
{
    TConfigIP config;
    config.Modo = miManual;
    config.IP = AIP;
    config.Mascara = AMascara;
    // An empty AGateway gives a profile without a router, which the card shows as an em dash.
    config.Gateway = AGateway;
    return config;
}

/// An adapter with a fixed address 192.168.0.50/24, router 192.168.0.1, DNS from the router.
TAdaptador PlacaFixa()
{
    TAdaptador placa = AdaptadorFalso(QStringLiteral("Cabo"), 2, QStringLiteral("192.168.0.50"), true, false);
    placa.Dns.clear();
    return placa;
}

class PaginaPerfis : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here stops the test body from running, so no test touches a missing
        // folder.
        ASSERT_TRUE(FPasta.isValid());
        // Settings live in an INI file inside the temporary folder, so a test can reopen the same
        // file to see what was saved.
        FContexto = std::make_unique<TContexto>(FPasta.filePath(QStringLiteral("talvane.ini")));
        // A fresh database per test, so every test starts with no saved profiles.
        FContexto->Perfis = std::make_unique<TRepositorioPerfis>(FPasta.filePath(QStringLiteral("db.sdb")));
        FContexto->DefinirJanela(FJanela);
        // As the main window: every page hears that the profiles changed.
        FJanela.AoMudarPerfis = [this] {
            // FPagina is null until Abrir, so notices sent before the page exists are ignored.
            if (FPagina)
                FPagina->AoMudarPerfis();
        };
        // With this adapter the automatic default card is the one in use, as the first test
        // checks; tests needing a fixed address call Placa(PlacaFixa()) before Abrir.
        Placa(AdaptadorFalso(QStringLiteral("Cabo"), 2, QStringLiteral("192.168.0.20")));
        FArea.resize(1000, 1600);
        // The area must be shown and exposed so that layout gives real widget geometry to check.
        FArea.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&FArea));
    }

    // Destroys the page first, while the context, window and area it was built over still exist.
    void TearDown() override { FPagina.reset(); }

    // Replaces the adapter list with just this one.
    void Placa(const TAdaptador& APlaca) { FContexto->DefinirAdaptadores({APlaca}, {}); }

    // The default AUso is an invalid QDateTime, which the repository keeps as a profile never
    // applied.
    void Salvar(const QString& ANome, const TConfigIP& AConfig, const QDateTime& AUso = {})
    {
        TPerfil perfil;
        perfil.Nome = ANome;
        perfil.Config = AConfig;
        perfil.UltimoUso = AUso;
        FContexto->Perfis->Salvar(perfil);
    }

    /// The page on screen, its grid AGrade wide.
    void Abrir(int AGrade = 800)
    {
        // The content's padding is 24 on either side.
        FArea.resize(AGrade + 48, FArea.height());
        FPagina = std::make_unique<TPaginaPerfis>(*FContexto);
        FPagina->Montar(&FArea);
        FPagina->AoMostrar();
        // Lets the pending layout run so the grid has its final size before the width check.
        QCoreApplication::processEvents();
        ASSERT_EQ(Grade()->width(), AGrade);
    }

    // Looked up on each call, so it always reflects the current children.
    TUIPainel* Grade() const { return FPagina->findChild<TUIPainel*>(QStringLiteral("gradePerfis")); }

    /// The cards shown, in display order.
    std::vector<TUICard*> Cartoes() const
    {
        std::vector<TUICard*> cartoes;
        // Only direct children that are not hidden count; their child order is taken as the
        // display order.
        for (TUICard* cartao : Grade()->findChildren<TUICard*>(QString(), Qt::FindDirectChildrenOnly))
            if (!cartao->isHidden())
                cartoes.push_back(cartao);
        return cartoes;
    }

    // at() throws on an index past the last card, failing the test rather than reading past the
    // end.
    TUICard* Cartao(int AIndice) const { return Cartoes().at(static_cast<std::size_t>(AIndice)); }

    static QString Nome(TUICard* ACartao)
    {
        return ACartao->findChild<TUIRotulo*>(QStringLiteral("lblNome"))->Texto();
    }
    /// The chip's caption; empty without a chip.
    static QString Chip(TUICard* ACartao)
    {
        auto* chip = ACartao->findChild<TUIChip*>(QStringLiteral("chipPerfil"));
        // Cards without a chip return an empty string, so tests can compare against QString().
        return chip ? chip->Caption() : QString();
    }
    static TUIBotao* Botao(TUICard* ACartao, const char* ANome)
    {
        // Returns null when the card has no such button, as the default card has no delete button.
        return ACartao->findChild<TUIBotao*>(QLatin1String(ANome));
    }
    static QStringList Linha(TUICard* ACartao, int ALinha)
    {
        // Cells of one table row; in these tests row 0 holds the IP and row 1 the router.
        return ACartao->findChild<TUITabela*>(QStringLiteral("tabelaPerfil"))->Linha(ALinha)->Celulas;
    }
    static void Clicar(TUIBotao* ABotao)
    {
        // ASSERT_NE returns only from this helper, so a missing button skips the click but the
        // test goes on.
        ASSERT_NE(ABotao, nullptr);
        QTest::mouseClick(ABotao, Qt::LeftButton);
        // Processes queued events so that the page's rebuild after the click is done before the
        // checks.
        QCoreApplication::processEvents();
    }

    QStringList NomesGuardados() const
    {
        QStringList nomes;
        // Reads the repository directly, so checks cover what was stored, not what the cards show.
        for (const TPerfil& perfil : FContexto->Perfis->Listar())
            nomes << perfil.Nome;
        return nomes;
    }

    QTemporaryDir FPasta;
    std::unique_ptr<TContexto> FContexto;
    TJanelaFalsa FJanela;
    TUIPainel FArea;
    std::unique_ptr<TPaginaPerfis> FPagina;
};

} // namespace

TEST_F(PaginaPerfis, SemPerfisMostraOPadraoEmUsoESalvarAtual)
{
    Abrir();
    // With no profiles only two cards appear: the default card and the "save current" card.
    ASSERT_EQ(Cartoes().size(), 2u);
    TUICard* padrao = Cartao(0);
    EXPECT_EQ(padrao->objectName(), QStringLiteral("cartaoPadrao"));
    EXPECT_EQ(Nome(padrao), QStringLiteral("Automático (DHCP)"));
    EXPECT_EQ(Chip(padrao), EmUso);
    EXPECT_EQ(padrao->CorDaBorda(), TCor(CorSucesso));
    EXPECT_EQ(padrao->Espessura(), 2);
    EXPECT_EQ(Botao(padrao, "btnAplicar")->Caption(), QStringLiteral("Aplicado"));
    EXPECT_FALSE(Botao(padrao, "btnAplicar")->isEnabled());
    EXPECT_EQ(Botao(padrao, "btnExcluir"), nullptr) << "the default card cannot be deleted";
    EXPECT_EQ(Linha(padrao, 0), (QStringList{QStringLiteral("IP"), QStringLiteral("Pelo roteador")}));
    EXPECT_EQ(Cartao(1)->objectName(), QStringLiteral("cartaoSalvarAtual"));
    // One row of cards: 206 is the height of a single card.
    EXPECT_EQ(Grade()->height(), 206);
}

TEST_F(PaginaPerfis, DoisPerfisIguaisSoOMaisRecenteEstaEmUso)
{
    Placa(PlacaFixa());
    const QDateTime agora = QDateTime::currentDateTime();
    // Both profiles match the adapter; only the last use tells them apart.
    Salvar(QStringLiteral("Antigo"), Fixa(QStringLiteral("192.168.0.50")), agora.addDays(-3));
    Salvar(QStringLiteral("Recente"), Fixa(QStringLiteral("192.168.0.50")), agora.addSecs(-60));
    Abrir();
    ASSERT_EQ(Cartoes().size(), 4u);
    // The more recently used profile comes first and alone gets "Em uso"; the older one stays
    // applicable with a thin border.
    EXPECT_EQ(Nome(Cartao(0)), QStringLiteral("Recente"));
    EXPECT_EQ(Chip(Cartao(0)), EmUso);
    EXPECT_FALSE(Botao(Cartao(0), "btnAplicar")->isEnabled());
    EXPECT_EQ(Nome(Cartao(1)), QStringLiteral("Antigo"));
    EXPECT_EQ(Chip(Cartao(1)), QString());
    EXPECT_EQ(Botao(Cartao(1), "btnAplicar")->Caption(), QStringLiteral("Aplicar"));
    EXPECT_EQ(Cartao(1)->Espessura(), 1);
    // The default card is not in use here, so it shows "Padrão" and can be applied.
    EXPECT_EQ(Chip(Cartao(2)), Padrao);
    EXPECT_TRUE(Botao(Cartao(2), "btnAplicar")->isEnabled());
}

TEST_F(PaginaPerfis, PerfilFixoSemRoteadorEComMascaraInvalida)
{
    Salvar(QStringLiteral("Sem roteador"), Fixa(QStringLiteral("192.168.0.10"), QString()));
    Salvar(QStringLiteral("Mascara ruim"), Fixa(QStringLiteral("10.0.0.9"), QString(), QStringLiteral("255.0.255.0")));
    Abrir();
    // "Mascara ruim", saved second, is shown first.
    TUICard* ruim = Cartao(0);
    TUICard* semRoteador = Cartao(1);
    ASSERT_EQ(Nome(semRoteador), QStringLiteral("Sem roteador"));
    EXPECT_EQ(Linha(semRoteador, 0).at(1), QStringLiteral("192.168.0.10/24"));
    EXPECT_EQ(Linha(semRoteador, 1).at(1), QStringLiteral("\u2014"));
    EXPECT_EQ(Linha(ruim, 0).at(1), QStringLiteral("10.0.0.9/0"));
    // Each action button's tooltip names the profile it acts on.
    EXPECT_EQ(Botao(semRoteador, "btnEditar")->toolTip(), QStringLiteral("Editar Sem roteador"));
    EXPECT_EQ(Botao(semRoteador, "btnDuplicar")->toolTip(), QStringLiteral("Duplicar Sem roteador"));
    EXPECT_EQ(Botao(semRoteador, "btnExcluir")->toolTip(), QStringLiteral("Excluir Sem roteador"));
}

// One layout case: grid width, number of saved profiles, expected columns, card width and grid
// height.
struct TCasoGrade
{
    int Grade;
    int Perfis;
    int Colunas;
    int Largura;
    int Altura;
};

class GradePerfis : public PaginaPerfis, public ::testing::WithParamInterface<TCasoGrade>
{
};

TEST_P(GradePerfis, ColunasLarguraEAltura)
{
    const TCasoGrade caso = GetParam();
    for (int i = 0; i < caso.Perfis; ++i)
        Salvar(QStringLiteral("Perfil %1").arg(i), Fixa(QStringLiteral("192.168.0.%1").arg(100 + i)));
    Abrir(caso.Grade);
    const std::vector<TUICard*> cartoes = Cartoes();
    // Saved profiles plus the default card and the "save current" card.
    ASSERT_EQ(cartoes.size(), static_cast<std::size_t>(caso.Perfis + 2));
    for (std::size_t i = 0; i < cartoes.size(); ++i)
    {
        const int coluna = static_cast<int>(i) % caso.Colunas;
        const int linha = static_cast<int>(i) / caso.Colunas;
        // Cards are laid out row by row, with 14 pixels between columns and 220 per row (card 206
        // plus gap 14). For example, at 800 wide with 3 columns each card is 257, placed at x 0,
        // 271 and 542.
        EXPECT_EQ(cartoes[i]->geometry(), QRect(coluna * (caso.Largura + 14), linha * 220, caso.Largura, 206))
            << "card " << i;
    }
    // Height is rows × 220 − 14: one row gives 206, two give 426, and 7 cards in 3 columns make 3
    // rows, giving 646.
    EXPECT_EQ(Grade()->height(), caso.Altura);
    auto* acao = cartoes.back()->findChild<TUIAcao*>();
    // The action is inset 12 on each side and centred in height: (206 − 64) / 2 = 71.
    EXPECT_EQ(acao->geometry(), QRect(12, 71, caso.Largura - 24, 64)) << "the save action row, centred";
}

INSTANTIATE_TEST_SUITE_P(Larguras, GradePerfis,
                         ::testing::Values(TCasoGrade{514, 0, 2, 250, 206}, TCasoGrade{800, 0, 3, 257, 206},
                                           TCasoGrade{1200, 0, 3, 390, 206}, TCasoGrade{200, 0, 1, 200, 426},
                                           TCasoGrade{800, 5, 3, 257, 646}));

TEST_F(PaginaPerfis, AplicarMarcaOUsoSoDepoisDeAplicado)
{
    Placa(PlacaFixa());
    Salvar(QStringLiteral("Escritório"), Fixa(QStringLiteral("192.168.0.77")));
    Abrir();
    // With Aplicou false the fake window reports the apply as not done.
    FJanela.Aplicou = false;
    Clicar(Botao(Cartao(0), "btnAplicar"));
    // The request is recorded anyway, but the profile's last use stays unset and no notice is
    // sent.
    ASSERT_EQ(FJanela.Aplicacoes.size(), 1u);
    EXPECT_TRUE(FJanela.Aplicacoes[0].Config.Igual(Fixa(QStringLiteral("192.168.0.77"))));
    EXPECT_TRUE(FJanela.Aplicacoes[0].NomePerfil.isEmpty());
    EXPECT_FALSE(FJanela.Aplicacoes[0].ApenasDns);
    EXPECT_FALSE(FContexto->Perfis->Listar().front().UltimoUso.isValid()) << "the wizard was cancelled";
    EXPECT_EQ(FJanela.AvisosDePerfis, 0);

    // Now the apply succeeds: last use is stored, one notice is sent and the card's usage label is
    // updated.
    FJanela.Aplicou = true;
    Clicar(Botao(Cartao(0), "btnAplicar"));
    EXPECT_TRUE(FContexto->Perfis->Listar().front().UltimoUso.isValid());
    EXPECT_EQ(FJanela.AvisosDePerfis, 1);
    EXPECT_TRUE(Cartao(0)->findChild<TUIRotulo*>(QStringLiteral("lblUso"))->Texto().startsWith(
        QStringLiteral("Aplicado hoje às")));

    // The default card applies the automatic configuration and marks nothing.
    Clicar(Botao(Cartao(1), "btnAplicar"));
    // The default card's click is the third recorded request.
    ASSERT_EQ(FJanela.Aplicacoes.size(), 3u);
    EXPECT_TRUE(FJanela.Aplicacoes[2].Config.Igual(TConfigIP::Automatica()));
    // The notice count is unchanged: applying the default marks no profile.
    EXPECT_EQ(FJanela.AvisosDePerfis, 1);
}

TEST_F(PaginaPerfis, ExcluirPerguntaAntesENuncaMexeNaPlaca)
{
    Salvar(QStringLiteral("Casa"), Fixa(QStringLiteral("192.168.0.30")));
    Abrir();
    {
        TRoteiroModais roteiro;
        // Answers the confirmation with "no"; the script's scope ends before the checks, so it
        // answers only this click.
        roteiro.Clicar("botaoNao");
        Clicar(Botao(Cartao(0), "btnExcluir"));
        EXPECT_EQ(roteiro.Textos,
                  QStringList{QStringLiteral("Excluir o perfil \"Casa\"? Isso não muda a configuração da placa.")});
    }
    EXPECT_EQ(NomesGuardados(), QStringList{QStringLiteral("Casa")});
    // The profile's card plus the default and "save current" cards.
    EXPECT_EQ(Cartoes().size(), 3u);
    {
        TRoteiroModais roteiro;
        roteiro.Clicar("botaoSim");
        Clicar(Botao(Cartao(0), "btnExcluir"));
    }
    EXPECT_TRUE(NomesGuardados().isEmpty());
    EXPECT_EQ(Cartoes().size(), 2u);
    // Neither answer led to an apply request.
    EXPECT_TRUE(FJanela.Aplicacoes.empty()) << "deleting never applies anything";
}

TEST_F(PaginaPerfis, SalvarAtualPedeONomeEPerguntaAntesDeSubstituir)
{
    Placa(PlacaFixa());
    Salvar(QStringLiteral("Loja"), Fixa(QStringLiteral("192.168.0.99")));
    Abrir();
    auto* acao = Cartoes().back()->findChild<TUIAcao*>(QStringLiteral("acaoSalvarAtual"));
    {
        TRoteiroModais roteiro;
        // Padded lowercase input still collides with "Loja": the name is trimmed and matched
        // without case, and the prompt quotes the trimmed text.
        roteiro.Digitar(QStringLiteral("  loja "));
        roteiro.Clicar("botaoNao");
        // Clicked directly, since the action is a TUIAcao and Clicar takes only buttons.
        QTest::mouseClick(acao, Qt::LeftButton);
        // The input dialog's caption is recorded as "title | label".
        EXPECT_EQ(roteiro.Legendas,
                  QStringList{QStringLiteral("Salvar a configuração atual | Nome do perfil:")});
        EXPECT_EQ(roteiro.Textos, QStringList{QStringLiteral("Já existe um perfil chamado \"loja\". Substituir?")});
    }
    // Declining the replacement leaves the stored address untouched.
    EXPECT_EQ(FContexto->Perfis->Listar().front().Config.IP, QStringLiteral("192.168.0.99"));
    {
        TRoteiroModais roteiro;
        roteiro.Digitar(QStringLiteral("loja"));
        roteiro.Clicar("botaoSim");
        QTest::mouseClick(acao, Qt::LeftButton);
    }
    const TListaPerfis perfis = FContexto->Perfis->Listar();
    ASSERT_EQ(perfis.size(), 1u);
    // Replacing stores the adapter's current configuration and the icon "cabo" for the adapter
    // built as "Cabo", and the card is then in use.
    EXPECT_TRUE(perfis.front().Config.Igual(PlacaFixa().Config()));
    EXPECT_EQ(perfis.front().Icone, QStringLiteral("cabo"));
    EXPECT_EQ(Chip(Cartao(0)), EmUso);
}

TEST_F(PaginaPerfis, ExportarEImportarPelosDialogosDeArquivo)
{
    Salvar(QStringLiteral("Casa"), Fixa(QStringLiteral("192.168.0.30")));
    Salvar(QStringLiteral("Praia"), TConfigIP::Automatica());
    Abrir();
    const QString arquivo = FPasta.filePath(QStringLiteral("saida.json"));
    {
        TRoteiroModais roteiro;
        // The callback receives the file dialog; it checks the JSON suffix and filter, picks the
        // target file and accepts through QDialog.
        roteiro.Responder([arquivo](QWidget* AJanela) {
            auto* dialogo = qobject_cast<QFileDialog*>(AJanela);
            ASSERT_NE(dialogo, nullptr);
            EXPECT_EQ(dialogo->defaultSuffix(), QStringLiteral("json"));
            EXPECT_EQ(dialogo->nameFilters(), QStringList{QStringLiteral("Perfis do Talvane (*.json)")});
            dialogo->selectFile(arquivo);
            static_cast<QDialog*>(dialogo)->accept();
        });
        // Then dismisses the confirmation message box.
        roteiro.Clicar("botaoOk");
        FPagina->findChild<QAction*>(QStringLiteral("acaoExportar"))->trigger();
        EXPECT_EQ(roteiro.Textos, QStringList{QStringLiteral("Perfis exportados.")});
    }
    ASSERT_TRUE(QFile::exists(arquivo));

    // Empties the store and adds an unrelated profile, so the import must add both exported
    // profiles alongside it.
    FContexto->Perfis->Excluir(QStringLiteral("Casa"));
    FContexto->Perfis->Excluir(QStringLiteral("Praia"));
    Salvar(QStringLiteral("Outro"), Fixa(QStringLiteral("192.168.0.31")));
    const auto importar = [this](const QString& AArquivo, const QString& AMensagem) {
        TRoteiroModais roteiro;
        roteiro.Responder([AArquivo](QWidget* AJanela) {
            auto* dialogo = qobject_cast<QFileDialog*>(AJanela);
            ASSERT_NE(dialogo, nullptr);
            dialogo->selectFile(AArquivo);
            static_cast<QDialog*>(dialogo)->accept();
        });
        roteiro.Clicar("botaoOk");
        FPagina->findChild<QAction*>(QStringLiteral("acaoImportar"))->trigger();
        EXPECT_EQ(roteiro.Textos, QStringList{AMensagem});
    };
    importar(arquivo, QStringLiteral("2 perfil(is) importado(s)."));
    EXPECT_EQ(NomesGuardados().size(), 3);
    // Three stored profiles plus the two fixed cards.
    EXPECT_EQ(Cartoes().size(), 5u);

    // A file that is not JSON: its error is shown and nothing stored is lost.
    const QString ruim = FPasta.filePath(QStringLiteral("ruim.json"));
    QFile texto(ruim);
    ASSERT_TRUE(texto.open(QIODevice::WriteOnly));
    texto.write("isto não é json");
    texto.close();
    const QStringList antes = NomesGuardados();
    QString mensagem;
    // Takes the expected message from the repository's own exception, so the page must show
    // exactly what Importar throws.
    try
    {
        FContexto->Perfis->Importar(ruim);
    }
    catch (const std::exception& AErro)
    {
        mensagem = QString::fromUtf8(AErro.what());
    }
    ASSERT_FALSE(mensagem.isEmpty());
    importar(ruim, mensagem);
    // The failed import leaves the stored names and the cards unchanged.
    EXPECT_EQ(NomesGuardados(), antes);
    EXPECT_EQ(Cartoes().size(), 5u);
}

TEST_F(PaginaPerfis, MostrarNaBandejaGuardaAEscolha)
{
    Abrir();
    auto* caixa = FPagina->findChild<TUICaixa*>(QStringLiteral("chkBandeja"));
    // The tray option starts checked.
    ASSERT_TRUE(caixa->Checked());
    QTest::mouseClick(caixa, Qt::LeftButton);
    EXPECT_FALSE(FContexto->Config.MostrarNaBandeja());
    // Reopening the INI file proves the choice was written out, not only held in memory.
    EXPECT_FALSE(TConfiguracoes(FPasta.filePath(QStringLiteral("talvane.ini"))).MostrarNaBandeja()) << "saved";
    // Changing it sends one notice to the window.
    EXPECT_EQ(FJanela.AvisosDePerfis, 1) << "the tray menu is rebuilt";
}

// Narrow, the note wraps to three lines: its card grows to hold them, and shrinks back wide.
TEST_F(PaginaPerfis, AvisoDaBandejaCresceComOTextoQuebrado)
{
    Abrir(440);
    auto* card = FPagina->findChild<TUICard*>(QStringLiteral("cardBandeja"));
    auto* texto = FPagina->findChild<TUIRotulo*>(QStringLiteral("lblBandeja"));
    const int linhas = AlturaTextoQuebrado(texto->font(), texto->width(), texto->Texto());
    // More than two font lines means the note wraps to at least three lines at 440 wide.
    ASSERT_GT(linhas, 2 * QFontMetrics(texto->font()).height()) << "the note should wrap at this width";
    EXPECT_GE(texto->height(), linhas);
    EXPECT_GT(card->height(), 64);

    // 1248 is a 1200 grid plus 48 of padding; the card's new height arrives after later layout
    // passes, hence the wait.
    FArea.resize(1248, FArea.height());
    EXPECT_TRUE(QTest::qWaitFor([card] { return card->height() == 64; }, 2000)) << card->height();
}

TEST_F(PaginaPerfis, NovoEditarEDuplicarAbremOEditor)
{
    Salvar(QStringLiteral("Casa"), Fixa(QStringLiteral("192.168.0.30")));
    Abrir();
    // Returns a responder that checks the editor's title, types the name and clicks save.
    const auto salvarComo = [](const QString& ATitulo, const QString& ANome) {
        return [ATitulo, ANome](QWidget* AJanela) {
            auto* editor = qobject_cast<TFPerfilEditor*>(AJanela);
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->windowTitle(), ATitulo);
            editor->findChild<TUIEdit*>(QStringLiteral("edtNome"))->setText(ANome);
            QTest::mouseClick(editor->findChild<TUIBotao*>(QStringLiteral("botaoSalvar")), Qt::LeftButton);
        };
    };
    {
        TRoteiroModais roteiro;
        roteiro.Responder(salvarComo(QStringLiteral("Duplicar perfil"), QStringLiteral("Casa 2")));
        // Duplicating keeps the original and stores the copy under the new name.
        Clicar(Botao(Cartao(0), "btnDuplicar"));
    }
    EXPECT_EQ(NomesGuardados(), (QStringList{QStringLiteral("Casa"), QStringLiteral("Casa 2")}));
    {
        TRoteiroModais roteiro;
        roteiro.Responder(salvarComo(QStringLiteral("Editar perfil — Casa"), QStringLiteral("Lar")));
        // Editing renames "Casa" in place, so "Casa" disappears.
        Clicar(Botao(Cartao(0), "btnEditar"));
    }
    EXPECT_EQ(NomesGuardados(), (QStringList{QStringLiteral("Casa 2"), QStringLiteral("Lar")}));
    {
        TRoteiroModais roteiro;
        roteiro.Responder(salvarComo(QStringLiteral("Novo perfil"), QStringLiteral("Rua")));
        Clicar(FPagina->findChild<TUIBotao*>(QStringLiteral("btnNovo")));
    }
    EXPECT_EQ(NomesGuardados().size(), 3);
    // One notice for each of the three saves.
    EXPECT_EQ(FJanela.AvisosDePerfis, 3);
    EXPECT_EQ(Cartoes().size(), 5u);
}
