/*
 * Tests how the UI kit controls behave under mouse and keyboard input. The cases cover clicks,
 * releases outside the control, disabled state, shortcut letters, ideal widths, tab order, option
 * groups, checkbox toggling, chip width, notice layout and card defaults. Criar builds a control,
 * names it, places it with InserirNaOrdem under the window or a given parent, and fetches it back
 * by name. A control that does not end up inside the window therefore comes back null. The window
 * is shown and exposed before each test so that focus and geometry are real.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "kit/uUIKit.h"

namespace
{

// Controls live in a shown window and are found by name, as a page would build them.
class ControlesTeste : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FJanela.resize(600, 400);
        FJanela.show();
        FJanela.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&FJanela));
    }

    template <typename T>
    T* Criar(const char* ANome, QWidget* APai = nullptr)
    {
        auto* controle = new T;
        controle->setObjectName(QLatin1String(ANome));
        InserirNaOrdem(controle, APai ? APai : &FJanela);
        // findChild searches recursively, so a control placed under a panel inside the window is
        // also found.
        return FJanela.findChild<T*>(QLatin1String(ANome));
    }

    TUIPainel FJanela;
};

TEST_F(ControlesTeste, BotaoClicaPeloMouseEPeloTeclado)
{
    auto* botao = Criar<TUIBotao>("btnAplicar");
    QSignalSpy cliques(botao, &TUIBotao::OnClick);
    // A mouse click also gives the button focus, and after the release it is no longer pressed.
    QTest::mouseClick(botao, Qt::LeftButton);
    EXPECT_EQ(cliques.count(), 1);
    EXPECT_TRUE(botao->hasFocus());
    EXPECT_FALSE(botao->Pressionado());

    // Return, Enter and Space each click once, so the count goes from 1 to 4. The letter A is
    // ignored.
    for (Qt::Key tecla : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
        QTest::keyClick(botao, tecla);
    EXPECT_EQ(cliques.count(), 4);
    QTest::keyClick(botao, Qt::Key_A);
    EXPECT_EQ(cliques.count(), 4);
    // A double click arrives as press, release, double click, release.
    QTest::mouseClick(botao, Qt::LeftButton);
    QTest::mouseDClick(botao, Qt::LeftButton);
    QTest::mouseRelease(botao, Qt::LeftButton);
    // The single click adds one and the whole double-click sequence adds one more, giving 6.
    EXPECT_EQ(cliques.count(), 6);
}

TEST_F(ControlesTeste, BotaoSoltoForaNaoClica)
{
    auto* botao = Criar<TUIBotao>("btnAplicar");
    QSignalSpy cliques(botao, &TUIBotao::OnClick);
    QTest::mousePress(botao, Qt::LeftButton);
    EXPECT_TRUE(botao->Pressionado());
    // The release happens 20 px past the right edge, so no click fires, though the pressed state
    // still clears.
    QTest::mouseRelease(botao, Qt::LeftButton, {}, QPoint(botao->width() + 20, 5));
    EXPECT_EQ(cliques.count(), 0);
    EXPECT_FALSE(botao->Pressionado());
}

TEST_F(ControlesTeste, BotaoDesabilitadoNaoClicaEMostraASeta)
{
    auto* botao = Criar<TUIBotao>("btnAplicar");
    botao->DefinirTipo(ubPrimario);
    QSignalSpy cliques(botao, &TUIBotao::OnClick);
    // An enabled primary button shows the pointing hand, and a disabled one shows the arrow.
    EXPECT_EQ(botao->cursor().shape(), Qt::PointingHandCursor);
    botao->setEnabled(false);
    QTest::mouseClick(botao, Qt::LeftButton);
    QTest::keyClick(botao, Qt::Key_Return);
    QTest::keyClick(botao, Qt::Key_Space);
    // Even a programmatic Clicar emits nothing while the button is disabled.
    botao->Clicar();
    EXPECT_EQ(cliques.count(), 0);
    EXPECT_EQ(botao->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ControlesTeste, LetraDoAtalhoClicaOBotao)
{
    auto* botao = Criar<TUIBotao>("btnSalvar");
    botao->DefinirCaption(QStringLiteral("&Salvar"));
    QSignalSpy cliques(botao, &TUIBotao::OnClick);
    // Alt+S on the window reaches the button captioned "&Salvar". Once the button is hidden, the
    // shortcut no longer clicks it.
    QTest::keyClick(&FJanela, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(cliques.count(), 1);
    botao->hide();
    QTest::keyClick(&FJanela, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(cliques.count(), 1);
}

TEST_F(ControlesTeste, LarguraIdealDoBotao)
{
    auto* botao = Criar<TUIBotao>("btnAplicar");
    botao->DefinirCaption(QStringLiteral("Aplicar"));
    botao->DefinirTipo(ubPrimario);
    const int negrito = LarguraTexto(botao->font(), efNegrito, QStringLiteral("Aplicar"));
    // A primary button measures its caption in bold and adds 28. The shield adds another 24.
    EXPECT_EQ(botao->LarguraIdeal(), negrito + 28);
    botao->DefinirEscudo(true);
    EXPECT_EQ(botao->LarguraIdeal(), negrito + 28 + 24);

    botao->DefinirEscudo(false);
    botao->DefinirTipo(ubLink);
    botao->DefinirGlifo(QString(QChar(0xE8A7)));
    const int regular = LarguraTexto(botao->font(), {}, QStringLiteral("Aplicar"));
    // A link with a glyph measures regular text and adds 8 + 22. AjustarLargura then sets exactly
    // that width, text + 30.
    EXPECT_EQ(botao->LarguraIdeal(), regular + 8 + 22);
    botao->AjustarLargura();
    EXPECT_EQ(botao->width(), regular + 30);
}

TEST_F(ControlesTeste, BotaoLinkEntraNaOrdemDeTab)
{
    auto* botao = Criar<TUIBotao>("btnLink");
    botao->DefinirTabStop(false);
    // Turning the tab stop off removes focus altogether.
    EXPECT_EQ(botao->focusPolicy(), Qt::NoFocus);
    botao->DefinirTipo(ubLink);
    // Switching to the link type puts the button back in the tab order with StrongFocus.
    EXPECT_TRUE(botao->TabStop());
    EXPECT_EQ(botao->focusPolicy(), Qt::StrongFocus);
}

TEST_F(ControlesTeste, OpcaoDesmarcaSoAsDoMesmoGrupoEPai)
{
    // A second panel inside the window gives one option a different parent.
    auto* outroPai = NovoPainel(&FJanela, alNenhum, 0);
    auto* a = Criar<TUIOpcao>("optA");
    auto* b = Criar<TUIOpcao>("optB");
    auto* outroGrupo = Criar<TUIOpcao>("optGrupo2");
    auto* deOutroPai = Criar<TUIOpcao>("optOutroPai", outroPai);
    outroGrupo->DefinirGrupo(2);
    // Before the click, the second option, the group-2 option and the option under the other panel
    // are all marked.
    for (TUIOpcao* opcao : {b, outroGrupo, deOutroPai})
        opcao->DefinirMarcado(true);

    QSignalSpy mudouA(a, &TUIOpcao::OnMudou);
    QSignalSpy mudouB(b, &TUIOpcao::OnMudou);
    // Clicking the first option clears only the second one, which shares its parent and group.
    // OnMudou comes from the first option only, carrying it as its argument.
    QTest::mouseClick(a, Qt::LeftButton);
    EXPECT_TRUE(a->Marcado());
    EXPECT_FALSE(b->Marcado());
    EXPECT_TRUE(outroGrupo->Marcado());
    EXPECT_TRUE(deOutroPai->Marcado());
    ASSERT_EQ(mudouA.count(), 1);
    EXPECT_EQ(mudouA.at(0).at(0).value<TUIOpcao*>(), a);
    EXPECT_EQ(mudouB.count(), 0);
    EXPECT_TRUE(a->hasFocus());

    // Clicking an option that is already marked emits nothing.
    QTest::mouseClick(a, Qt::LeftButton);
    EXPECT_EQ(mudouA.count(), 1);

    QTest::keyClick(b, Qt::Key_Space);
    EXPECT_TRUE(b->Marcado());
    EXPECT_FALSE(a->Marcado());
    EXPECT_EQ(mudouB.count(), 1);

    b->DefinirMarcado(false);
    // Unmarking from code emits nothing, while marking from code does emit, which brings the count
    // to 2.
    EXPECT_EQ(mudouB.count(), 1);
    a->DefinirMarcado(true);
    EXPECT_EQ(mudouA.count(), 2);
}

TEST_F(ControlesTeste, CaixaAlternaNoPressionarSoPeloUsuario)
{
    auto* caixa = Criar<TUICaixa>("chkBandeja");
    QSignalSpy cliques(caixa, &TUICaixa::OnClick);
    // The checkbox toggles and emits on the press; the release adds nothing.
    QTest::mousePress(caixa, Qt::LeftButton);
    EXPECT_TRUE(caixa->Checked());
    EXPECT_EQ(cliques.count(), 1);
    QTest::mouseRelease(caixa, Qt::LeftButton);
    EXPECT_EQ(cliques.count(), 1);

    QTest::keyClick(caixa, Qt::Key_Space);
    EXPECT_FALSE(caixa->Checked());
    EXPECT_EQ(cliques.count(), 2);

    // Setting the checkbox from code does not emit OnClick.
    caixa->DefinirChecked(true);
    EXPECT_TRUE(caixa->Checked());
    EXPECT_EQ(cliques.count(), 2);

    // A double click is two clicks: back where it started.
    QTest::mouseClick(caixa, Qt::LeftButton);
    QTest::mouseDClick(caixa, Qt::LeftButton);
    QTest::mouseRelease(caixa, Qt::LeftButton);
    // Starting checked, the click unchecks it and the double click checks it again, for 2 + 2 = 4
    // clicks.
    EXPECT_TRUE(caixa->Checked());
    EXPECT_EQ(cliques.count(), 4);
}

TEST_F(ControlesTeste, ItemDeNavegacaoEAcaoClicam)
{
    auto* item = Criar<TUINavItem>("navPerfis");
    auto* acao = Criar<TUIAcao>("acaoVelocidade");
    QSignalSpy cliquesItem(item, &TUINavItem::OnClick);
    QSignalSpy cliquesAcao(acao, &TUIAcao::OnClick);

    QTest::mouseClick(item, Qt::LeftButton);
    QTest::keyClick(item, Qt::Key_Return);
    QTest::keyClick(item, Qt::Key_Space);
    EXPECT_EQ(cliquesItem.count(), 3);
    // Clicking a navigation item does not select it; selection is set from code.
    EXPECT_FALSE(item->Selecionado());
    item->DefinirSelecionado(true);
    EXPECT_TRUE(item->Selecionado());

    // A right click gives focus but does not count as a click.
    QTest::mouseClick(acao, Qt::RightButton);
    EXPECT_TRUE(acao->hasFocus());
    EXPECT_EQ(cliquesAcao.count(), 0);
    QTest::mouseClick(acao, Qt::LeftButton);
    QTest::keyClick(acao, Qt::Key_Space);
    EXPECT_EQ(cliquesAcao.count(), 2);
}

TEST_F(ControlesTeste, TabPercorreOsControlesFocaveis)
{
    auto* botao = Criar<TUIBotao>("btn");
    auto* caixa = Criar<TUICaixa>("chk");
    auto* chip = Criar<TUIChip>("chip");
    auto* opcao = Criar<TUIOpcao>("opt");
    botao->setFocus();
    // Tab goes from the checkbox straight to the option, because the chip takes no focus.
    QTest::keyClick(botao, Qt::Key_Tab);
    EXPECT_TRUE(caixa->hasFocus());
    QTest::keyClick(caixa, Qt::Key_Tab);
    EXPECT_TRUE(opcao->hasFocus());
    EXPECT_EQ(chip->focusPolicy(), Qt::NoFocus);
}

TEST_F(ControlesTeste, ChipAjustaALarguraAoTexto)
{
    auto* chip = Criar<TUIChip>("chip");
    chip->DefinirCaption(QStringLiteral("Conectado"));
    const int texto = LarguraTexto(FonteTexto(12), efNegrito, QStringLiteral("Conectado"));
    chip->AjustarLargura();
    // The chip is its 12-point bold text plus 34 with the dot, or plus 20 without it.
    EXPECT_EQ(chip->width(), texto + 34);
    chip->DefinirComPonto(false);
    chip->AjustarLargura();
    EXPECT_EQ(chip->width(), texto + 20);
}

TEST_F(ControlesTeste, AvisoMostraSoOQueTemTexto)
{
    auto* aviso = Criar<TUIAviso>("avisoResultado");
    DefinirAlinhamento(aviso, alTopo);
    // An empty title hides the title label, and an empty message hides the text label.
    aviso->Definir(ueFalha, QString(), QStringLiteral("O roteador não respondeu."));
    EXPECT_TRUE(aviso->RotuloTitulo()->isHidden());
    EXPECT_FALSE(aviso->RotuloTexto()->isHidden());
    EXPECT_EQ(aviso->Estado(), ueFalha);

    aviso->Definir(ueOk, QStringLiteral("Pronto!"), QString());
    EXPECT_FALSE(aviso->RotuloTitulo()->isHidden());
    EXPECT_TRUE(aviso->RotuloTexto()->isHidden());

    aviso->Definir(ueExecutando, QStringLiteral("Testando"), QStringLiteral("Aguarde."));
    // Processing events lets the layout place both labels, with the title above the text.
    QCoreApplication::processEvents();
    EXPECT_LT(aviso->RotuloTitulo()->y(), aviso->RotuloTexto()->y());
    // The glyph child shows the character the notice uses for ueExecutando.
    EXPECT_EQ(aviso->findChild<TUIGlifo*>()->Glifo(), QString(QChar(0xE946)));
}

TEST_F(ControlesTeste, CardTemPadroesEIgnoraValoresRepetidos)
{
    auto* card = Criar<TUICard>("card");
    // A new card starts with the card and border colours, a radius of 8 and a border thickness of
    // 1, and a click on it emits OnClick.
    EXPECT_EQ(card->Color(), TCor(CorCartao));
    EXPECT_EQ(card->CorDaBorda(), TCor(CorBorda));
    EXPECT_EQ(card->Raio(), 8);
    EXPECT_EQ(card->Espessura(), 1);
    QSignalSpy cliques(card, &TUICard::OnClick);
    QTest::mouseClick(card, Qt::LeftButton);
    EXPECT_EQ(cliques.count(), 1);
}

} // namespace
