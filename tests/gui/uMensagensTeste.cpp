/*
 * Tests TViewMensagens, the program's message box, through its static forms and by building it
 * directly. AoAbrir hands an action to AoAbrirModal for the next TViewMensagens, which lets a
 * blocking call such as Pergunta, Aviso, Erro, Sucesso or Mensagem be answered from inside it.
 * Tecla sends a key where the box put its focus, as a keyboard would. The other tests build a box
 * on the stack and check its layout numbers, trimming and placement on screen.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QScreen>
#include <QTest>

#include "kit/uMensagens.h"
#include "kit/uUIKit.h"
#include "uImpressaoQt.h"
#include "uJanelaModal.h"

namespace
{

TUIBotao* Botao(QWidget* ACaixa, const char* ANome)
{
    // Returns nullptr when the box has no button of that name, which some tests check on purpose.
    return ACaixa->findChild<TUIBotao*>(QLatin1String(ANome));
}

// A key pressed where the user's focus is, as the keyboard would deliver it.
void Tecla(QWidget* ACaixa, Qt::Key ATecla)
{
    // Falls back to the box itself when no child holds the focus.
    QWidget* foco = ACaixa->focusWidget();
    QTest::keyClick(foco ? foco : ACaixa, ATecla);
}

void AoAbrir(std::function<void(TViewMensagens*)> AAcao)
{
    AoAbrirModal<TViewMensagens>(std::move(AAcao));
}

TEST(Mensagens, PerguntaMostraSimPrimarioComFocoAEsquerdaDoNao)
{
    AoAbrir([](TViewMensagens* caixa) {
        TUIBotao* sim = Botao(caixa, "botaoSim");
        TUIBotao* nao = Botao(caixa, "botaoNao");
        ASSERT_TRUE(sim && nao);
        EXPECT_EQ(Botao(caixa, "botaoOk"), nullptr);
        EXPECT_EQ(sim->Caption(), QStringLiteral("Sim"));
        EXPECT_EQ(nao->Caption(), QStringLiteral("Não"));
        EXPECT_EQ(sim->Tipo(), ubPrimario);
        EXPECT_EQ(nao->Tipo(), ubNormal);
        EXPECT_TRUE(sim->hasFocus());
        // Sim's right edge plus one is where it ends, so Não must begin 8 px after Sim.
        EXPECT_EQ(sim->geometry().right() + 1 + 8, nao->geometry().left());
        EXPECT_GE(nao->width(), 96);
        EXPECT_EQ(caixa->findChild<TUIIconeMensagem*>()->Tipo(), TMsgTipo::Escolha);
        // Enter on the focused, primary Sim must make Pergunta return true.
        Tecla(caixa, Qt::Key_Return);
    });
    EXPECT_TRUE(TViewMensagens::Pergunta(QStringLiteral("Deseja fechar o aplicativo?")));
}

TEST(Mensagens, PerguntaResponde)
{
    struct TCaso
    {
        const char* Nome;
        std::function<void(TViewMensagens*)> Acao;
        bool Esperado;
    };
    // Each way of closing the question and the answer Pergunta must give; only a click on Sim
    // gives true.
    const TCaso casos[] = {
        {"Esc answers Não", [](TViewMensagens* c) { Tecla(c, Qt::Key_Escape); }, false},
        {"click on Não", [](TViewMensagens* c) { QTest::mouseClick(Botao(c, "botaoNao"), Qt::LeftButton); }, false},
        {"click on Sim", [](TViewMensagens* c) { QTest::mouseClick(Botao(c, "botaoSim"), Qt::LeftButton); }, true},
        {"Enter on a focused Não presses Não",
         [](TViewMensagens* c) {
             Botao(c, "botaoNao")->setFocus();
             Tecla(c, Qt::Key_Return);
         },
         false},
        {"title bar close", [](TViewMensagens* c) { c->close(); }, false},
    };
    for (const TCaso& caso : casos)
    {
        AoAbrir(caso.Acao);
        EXPECT_EQ(TViewMensagens::Pergunta(QStringLiteral("Aplicar?")), caso.Esperado) << caso.Nome;
    }
}

TEST(Mensagens, FormasCurtasMostramUmOkQueEnterEEscFecham)
{
    // The three short forms, paired by index with the icon types listed on the next line.
    const std::function<void(const QString&)> formas[] = {TViewMensagens::Aviso, TViewMensagens::Erro,
                                                          TViewMensagens::Sucesso};
    const TMsgTipo tipos[] = {TMsgTipo::Alerta, TMsgTipo::Erro, TMsgTipo::Informacao};
    for (int i = 0; i < 3; ++i)
    {
        for (Qt::Key tecla : {Qt::Key_Return, Qt::Key_Escape})
        {
            int resultado = -1;
            AoAbrir([&](TViewMensagens* caixa) {
                EXPECT_EQ(caixa->windowTitle(), QStringLiteral("Talvane"));
                EXPECT_EQ(caixa->findChild<TUIIconeMensagem*>()->Tipo(), tipos[i]);
                EXPECT_EQ(caixa->findChildren<TUIBotao*>().size(), 1);
                ASSERT_NE(Botao(caixa, "botaoOk"), nullptr);
                EXPECT_EQ(Botao(caixa, "botaoOk")->Tipo(), ubPrimario);
                // Records the dialog's result code; both Enter and Esc must end with mrOk.
                QObject::connect(caixa, &QDialog::finished, [&](int r) { resultado = r; });
                Tecla(caixa, tecla);
            });
            formas[i](QStringLiteral("Atalho criado com sucesso."));
            EXPECT_EQ(resultado, mrOk) << "form " << i << ", key " << tecla;
        }
    }
}

TEST(Mensagens, MensagemSemBotaoConhecidoMostraOk)
{
    AoAbrir([](TViewMensagens* caixa) {
        EXPECT_EQ(caixa->findChildren<TUIBotao*>().size(), 1);
        QTest::mouseClick(Botao(caixa, "botaoOk"), Qt::LeftButton);
    });
    // An empty button list still shows one OK button, and clicking it makes Mensagem return true.
    EXPECT_TRUE(TViewMensagens::Mensagem(QStringLiteral("Talvane"), QStringLiteral("Pronto"), TMsgTipo::Informacao, {}));

    // "OK" beside "Não": OK is primary and Esc gives "Não".
    TViewMensagens caixa(QStringLiteral("T"), QStringLiteral("x"), TMsgTipo::Alerta, {mbOk, mbNao});
    // With OK beside Não, OK is the primary button.
    EXPECT_EQ(caixa.Principal(), Botao(&caixa, "botaoOk"));
    caixa.show();
    Tecla(&caixa, Qt::Key_Escape);
    // Esc picks Não, giving mrNo rather than mrOk.
    EXPECT_EQ(caixa.result(), mrNo);
}

TEST(Mensagens, TamanhoETextoSemBrancos)
{
    // Leading and trailing spaces and line breaks must be trimmed from both title and text.
    TViewMensagens curta(QStringLiteral("  \n Talvane \n"), QStringLiteral(" \n Atalho criado com sucesso.\n "),
                         TMsgTipo::Informacao, {mbOk});
    curta.show();
    EXPECT_EQ(curta.windowTitle(), QStringLiteral("Talvane"));
    // A one-line message gets a fixed 444×145 box.
    EXPECT_EQ(curta.size(), QSize(444, 145));
    auto* texto = curta.findChild<TUIRotulo*>(QStringLiteral("textoMensagem"));
    auto* icone = curta.findChild<TUIIconeMensagem*>();
    ASSERT_TRUE(texto && icone);
    EXPECT_EQ(texto->Texto(), QStringLiteral("Atalho criado com sucesso."));
    EXPECT_EQ(icone->geometry(), QRect(24, 22, 40, 40));
    // Text starts after the icon: left 24 + icon width 40 + gap 16 = 80.
    EXPECT_EQ(texto->mapTo(&curta, QPoint()).x(), 24 + 40 + 16);
    const int linha = texto->heightForWidth(340);
    // A single line of text is centred on the icon's vertical centre, within 1 px.
    EXPECT_NEAR(texto->mapTo(&curta, QPoint()).y() + linha / 2, icone->geometry().center().y(), 1);

    const QString longo = QStringLiteral("Não foi possível aplicar a configuração. ").repeated(6);
    TViewMensagens alta(QStringLiteral("Talvane"), longo, TMsgTipo::Erro, {mbOk});
    alta.show();
    auto* textoLongo = alta.findChild<TUIRotulo*>(QStringLiteral("textoMensagem"));
    const int altura = textoLongo->heightForWidth(340);
    ASSERT_GE(altura, 40);
    // A long text sets the height: text height plus 105, e.g. a 60 px text gives a 165 px box.
    EXPECT_EQ(alta.size(), QSize(444, altura + 105));
    // A tall text starts at y 22, the icon's top, instead of being centred.
    EXPECT_EQ(textoLongo->mapTo(&alta, QPoint()).y(), 22);
    EXPECT_GE(textoLongo->height(), altura);
}

TEST(Mensagens, ComAJanelaPrincipalOcultaFicaNoCentroDaTela)
{
    QWidget principal;
    principal.setGeometry(10, 10, 300, 200);
    principal.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&principal));
    {
        TViewMensagens caixa(QStringLiteral("T"), QStringLiteral("x"), TMsgTipo::Informacao, {}, &principal);
        caixa.show();
        // With a visible parent the box is centred on the parent's frame.
        EXPECT_EQ(caixa.frameGeometry().center(), principal.frameGeometry().center());
    }
    principal.hide();
    TViewMensagens caixa(QStringLiteral("T"), QStringLiteral("x"), TMsgTipo::Informacao, {}, &principal);
    caixa.show();
    // With the parent hidden the box is centred in its screen's available area.
    EXPECT_EQ(caixa.frameGeometry().center(), caixa.screen()->availableGeometry().center());
}

} // namespace
