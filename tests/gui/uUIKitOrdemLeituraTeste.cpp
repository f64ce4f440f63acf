#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "kit/uUIKit.h"
#include "kit/uUIKitOrdemLeitura.h"

// Tab in a window of the kit goes where the eye goes, whatever order its controls were built in.

namespace
{

TUIBotao* Botao(QWidget* APai, const char* ANome, TAlinhamento AAlinhamento)
{
    TUIBotao* botao = NovoBotao(APai, QLatin1String(ANome), ubNormal, [] {}, AAlinhamento);
    botao->setObjectName(QLatin1String(ANome));
    return botao;
}

QStringList Nomes(const QWidgetList& AControles)
{
    QStringList nomes;
    for (const QWidget* controle : AControles)
        nomes << controle->objectName();
    return nomes;
}

} // namespace

TEST(OrdemDeLeitura, FaixasDeCimaParaBaixoEDaEsquerdaParaADireita)
{
    QWidget pai;
    const struct
    {
        const char* Nome;
        QRect Onde;
    } controles[] = {
        {"base", {0, 300, 400, 40}},      {"direita", {300, 0, 100, 280}}, {"meio", {120, 100, 100, 30}},
        {"alto", {120, 0, 100, 30}},      {"esquerda", {0, 20, 100, 250}}, {"rente", {0, 281, 50, 10}},
    };
    QWidgetList lista;
    for (const auto& item : controles)
    {
        auto* controle = new QWidget(&pai);
        controle->setObjectName(QLatin1String(item.Nome));
        controle->setGeometry(item.Onde);
        lista << controle;
    }
    // "esquerda", "alto", "meio" and "direita" share some height: one band, read left to right,
    // however much higher one starts. "rente" begins below all of them.
    EXPECT_EQ(Nomes(EmOrdemDeLeitura(lista)),
              (QStringList{"esquerda", "alto", "meio", "direita", "rente", "base"}));
    EXPECT_TRUE(EmOrdemDeLeitura({}).isEmpty());
}

TEST(OrdemDeLeitura, TabLeUmaColunaAteOFimEORodapeNoFim)
{
    TUIPainel janela;
    janela.resize(640, 400);
    // Built as forms often are: the footer first with its buttons docked from the right edge
    // (the main one first, so it sits rightmost), then a side column, then the body.
    TUIPainel* rodape = NovoPainel(&janela, alBase, 60);
    Botao(rodape, "ok", alDireita);
    Botao(rodape, "cancelar", alDireita);
    TUIPainel* coluna = NovoPainel(&janela, alEsquerda, 160);
    Botao(coluna, "colunaPe", alBase);
    Botao(coluna, "colunaTopo", alTopo);
    TUIPainel* corpo = NovoPainel(&janela, alCliente, 0);
    TUIEdit* campo = NovoEdit(corpo, {}, 200, alTopo);
    campo->setObjectName(QStringLiteral("campo"));
    Botao(corpo, "corpoDireita", alDireita);
    Botao(corpo, "corpoEsquerda", alEsquerda);
    janela.show();
    janela.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));

    const QStringList leitura{"colunaTopo", "colunaPe", "campo", "corpoEsquerda", "corpoDireita", "cancelar", "ok"};
    janela.findChild<QWidget*>(leitura.front())->setFocus(Qt::TabFocusReason);
    QStringList ida;
    for (qsizetype passo = 0; passo < leitura.size(); ++passo)
    {
        ida << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(ida, leitura);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), leitura.front()) << "Tab wraps round to the first";

    QStringList volta;
    for (qsizetype passo = 0; passo < leitura.size(); ++passo)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        volta.prepend(QApplication::focusWidget()->objectName());
    }
    EXPECT_EQ(volta, leitura);
}
