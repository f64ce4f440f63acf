/*
 * Exercises the kit's docking layout, in which TUIPainel children take alTopo, alBase, alEsquerda,
 * alDireita or alCliente, together with padding, margins, automatic sizing, the scroll area
 * helper, wheel routing, rounded paths and wrapped-text height. Layout runs from posted requests,
 * so each test calls Dispor to process events before reading geometry. The fixture window is
 * 400×300, and every expected rectangle is derived from that size.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "kit/uUIKitConstrutores.h"
#include "kit/uUIKitDesenho.h"
#include "kit/uUIKitPainel.h"
#include "kit/uUIKitRoda.h"
#include "kit/uUIKitRotulo.h"
#include "kit/uUIKitTabela.h"

namespace
{

class LayoutTeste : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FJanela.resize(400, 300);
        FJanela.show();
    }

    // The layout runs on the posted layout requests, as it does in the program.
    void Dispor() { QCoreApplication::processEvents(); }

    // Creates a docked child through NovoPainel and names it so its geometry can be traced in
    // failures.
    TUIPainel* Painel(QWidget* APai, TAlinhamento AAlinhamento, int ATamanho, const char* ANome)
    {
        TUIPainel* painel = NovoPainel(APai, AAlinhamento, ATamanho);
        painel->setObjectName(QLatin1String(ANome));
        return painel;
    }

    TUIPainel FJanela;
};

// Top panels stack in creation order: 20 high at y 0, 30 at y 20, then y 50.
TEST_F(LayoutTeste, TopoEmOrdemDeCriacaoMesmoDepoisDeOcultarEMostrar)
{
    TUIPainel* a = Painel(&FJanela, alTopo, 20, "A");
    TUIPainel* b = Painel(&FJanela, alTopo, 30, "B");
    TUIPainel* c = Painel(&FJanela, alTopo, 40, "C");
    Dispor();
    EXPECT_EQ(a->geometry(), QRect(0, 0, 400, 20));
    EXPECT_EQ(b->geometry(), QRect(0, 20, 400, 30));
    EXPECT_EQ(c->y(), 50);

    // Hiding B closes the gap. After it is shown again, ReordenarFilhos runs before layout, and B
    // returns between A and C.
    b->hide();
    Dispor();
    EXPECT_EQ(c->y(), 20);
    b->show();
    ReordenarFilhos(&FJanela);
    Dispor();
    EXPECT_EQ(b->y(), 20);
    EXPECT_EQ(c->y(), 50);
}

TEST_F(LayoutTeste, BaseDeBaixoParaCimaLadosECliente)
{
    // Traced: bottom panels stack upward, D at 300 − 20 = 280 and E at 250, leaving 250 high for
    // the sides. Left panels go rightward (0 and 50), R sits at 400 − 70 = 330, and the client
    // fills the 110..330 gap, 220 wide.
    TUIPainel* d = Painel(&FJanela, alBase, 20, "D");
    TUIPainel* e = Painel(&FJanela, alBase, 30, "E");
    TUIPainel* esquerda1 = Painel(&FJanela, alEsquerda, 50, "L1");
    TUIPainel* esquerda2 = Painel(&FJanela, alEsquerda, 60, "L2");
    TUIPainel* direita = Painel(&FJanela, alDireita, 70, "R");
    TUIPainel* cliente = Painel(&FJanela, alCliente, 0, "Cliente");
    Dispor();
    EXPECT_EQ(d->geometry(), QRect(0, 280, 400, 20));
    EXPECT_EQ(e->geometry(), QRect(0, 250, 400, 30));
    EXPECT_EQ(esquerda1->geometry(), QRect(0, 0, 50, 250));
    EXPECT_EQ(esquerda2->x(), 50);
    EXPECT_EQ(direita->geometry(), QRect(330, 0, 70, 250));
    EXPECT_EQ(cliente->geometry(), QRect(110, 0, 220, 250));
}

TEST_F(LayoutTeste, PaddingEMargens)
{
    // The arguments are left, top, right, bottom, as the numbers show. Topo is at x 10 + 1 and y 8
    // + 2, and is 400 − 10 − 6 − 1 − 3 = 380 wide. The client starts at 8 + 2 + 20 + 4 = 34 and is
    // 300 − 34 − 4 = 262 high.
    DefinirPadding(&FJanela, 10, 8, 6, 4);
    TUIPainel* topo = Painel(&FJanela, alTopo, 20, "Topo");
    DefinirMargens(topo, 1, 2, 3, 4);
    TUIPainel* cliente = Painel(&FJanela, alCliente, 0, "Cliente");
    Dispor();
    EXPECT_EQ(topo->geometry(), QRect(11, 10, 380, 20));
    EXPECT_EQ(cliente->geometry(), QRect(10, 34, 384, 262));
}

TEST_F(LayoutTeste, ControleRedimensionadoEmpurraOsIrmaos)
{
    // A control not built by NovoPainel joins the docking order through DefinirAlinhamento and
    // InserirNaOrdem.
    auto* tabela = new TUITabela;
    DefinirAlinhamento(tabela, alTopo);
    InserirNaOrdem(tabela, &FJanela);
    TUIPainel* abaixo = Painel(&FJanela, alTopo, 10, "Abaixo");
    tabela->DefinirColunas({QStringLiteral("Nome")});
    Dispor();
    // With only its header, the table is 32 high.
    EXPECT_EQ(abaixo->y(), 32);
    for (int i = 0; i < 3; ++i)
        tabela->Adicionar({QString::number(i)});
    // Three rows grow the table to 122 (30 per row), and the layout then moves the panel below to
    // follow.
    tabela->Atualizar();
    Dispor();
    EXPECT_EQ(tabela->height(), 122);
    EXPECT_EQ(abaixo->y(), 122);
}

TEST_F(LayoutTeste, PainelComAlturaAutomaticaAcompanhaOTextoQuebrado)
{
    // An auto-sized panel with 5 of top and bottom padding tracks its wrapped label at label
    // height + 10. Narrowing the window adds lines, and short text brings the label back to one
    // line.
    TUIPainel* conteudo = Painel(&FJanela, alTopo, 0, "Conteudo");
    DefinirAutoTamanho(conteudo, true);
    DefinirPadding(conteudo, 0, 5, 0, 5);
    TUIRotulo* rotulo = NovoRotulo(conteudo, QStringLiteral("palavra ").repeated(40), 13, {}, {}, alTopo);
    Dispor();
    const int larga = conteudo->height();
    EXPECT_EQ(larga, rotulo->height() + 10);
    EXPECT_GT(rotulo->height(), QFontMetrics(rotulo->font()).height());

    FJanela.resize(200, 300);
    Dispor();
    EXPECT_GT(conteudo->height(), larga);
    EXPECT_EQ(conteudo->height(), rotulo->height() + 10);

    rotulo->DefinirTexto(QStringLiteral("curto"));
    Dispor();
    EXPECT_EQ(rotulo->height(), QFontMetrics(rotulo->font()).height());
}

TEST_F(LayoutTeste, LarguraAutomaticaSomaOsFilhosDosLados)
{
    // Auto width ignores the initial 10 and takes the button width plus its 8-pixel left margin,
    // still docked against the right edge at 400.
    TUIPainel* area = Painel(&FJanela, alDireita, 10, "Area");
    DefinirAutoTamanho(area, true);
    TUIBotao* botao = NovoBotao(area, QStringLiteral("Exportar"), ubNormal, {}, alDireita);
    DefinirMargens(botao, 8, 0, 0, 0);
    Dispor();
    EXPECT_EQ(area->width(), botao->width() + 8);
    EXPECT_EQ(area->x() + area->width(), 400);
}

TEST_F(LayoutTeste, RolagemPreencheOPaiSemMolduraERolaSoNaVertical)
{
    // NovaRolagem fills its parent and is frameless and vertical-only. Its auto-sized content
    // holds a 2000-high panel, so the scroll bar gets a range, and the content keeps the
    // viewport's width.
    QScrollArea* rolagem = NovaRolagem(&FJanela);
    auto* conteudo = new TUIPainel;
    DefinirAlinhamento(conteudo, alTopo);
    DefinirAutoTamanho(conteudo, true);
    rolagem->setWidget(conteudo);
    Painel(conteudo, alTopo, 2000, "Alto");
    Dispor();

    EXPECT_EQ(rolagem->geometry(), FJanela.rect());
    EXPECT_EQ(rolagem->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(rolagem->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(rolagem->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_TRUE(rolagem->verticalScrollBar()->hasTracking()) << "the content follows the dragged thumb";
    EXPECT_GT(rolagem->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(conteudo->width(), rolagem->viewport()->width());
    EXPECT_FALSE(rolagem->autoFillBackground());
    EXPECT_FALSE(rolagem->viewport()->autoFillBackground()) << "the parent shows through";
}

TEST(RodaTeste, UmEntalheRolaAAreaSobOCursorEmSessentaPixels)
{
    TUIPainel janela;
    auto* area = new QScrollArea(&janela);
    QScrollArea& rolagem = *area;
    rolagem.resize(300, 200);
    auto* conteudo = new TUIPainel;
    conteudo->resize(280, 2000);
    rolagem.setWidget(conteudo);
    TUIRotulo* rotulo = NovoRotulo(conteudo, QStringLiteral("texto"), 13, {}, {}, alTopo);
    auto* combo = new QComboBox(conteudo);
    combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    combo->setCurrentIndex(1);
    auto* edicao = new QPlainTextEdit(conteudo);
    janela.show();
    // The scroll bar starts at 300 so notches in both directions can be measured.
    rolagem.verticalScrollBar()->setValue(300);

    // The event is built at local point (5, 5) with a vertical angle delta; RolarComRoda reports
    // whether it consumed the event.
    const auto roda = [](QWidget* AAlvo, int ADelta) {
        QWheelEvent evento(QPointF(5, 5), QPointF(5, 5), {}, QPoint(0, ADelta), Qt::NoButton, Qt::NoModifier,
                           Qt::NoScrollPhase, false);
        return RolarComRoda(AAlvo, &evento);
    };
    // One notch (−120) scrolls down 60, from 300 to 360. Two notches up (240) return it to 240,
    // and the combo box keeps its index because it never receives the event.
    EXPECT_TRUE(roda(rotulo, -120));
    EXPECT_EQ(rolagem.verticalScrollBar()->value(), 360);
    EXPECT_TRUE(roda(combo, 240));
    EXPECT_EQ(rolagem.verticalScrollBar()->value(), 240);
    EXPECT_EQ(combo->currentIndex(), 1);
    // For a plain text editor the helper declines the event and the area does not move.
    EXPECT_FALSE(roda(edicao, 120));
    EXPECT_EQ(rolagem.verticalScrollBar()->value(), 240);

    rolagem.verticalScrollBar()->hide();
    // With the vertical bar hidden, the wheel is not taken either.
    EXPECT_FALSE(roda(rotulo, -120));
}

TEST(ArredondadoTeste, RaioMaiorQueORetanguloViraCirculoERaioZeroRetangulo)
{
    const QRect quadrado(0, 0, 10, 10);
    // A radius of 8 exceeds half of 10, so the corners round off fully: (0.6, 0.6) falls outside
    // while the middle of the top edge stays inside.
    const QPainterPath circulo = CaminhoArredondado(quadrado, 8, 0);
    EXPECT_FALSE(circulo.contains(QPointF(0.6, 0.6)));
    EXPECT_TRUE(circulo.contains(QPointF(5, 0.2)));
    EXPECT_TRUE(CaminhoArredondado(quadrado, 0, 0).contains(QPointF(0.2, 0.2)));
    // A 1-pixel border runs through the centres of the edge pixels.
    EXPECT_EQ(CaminhoArredondado(quadrado, 0, 1).boundingRect(), QRectF(0.5, 0.5, 9, 9));
}

} // namespace

TEST(TextoQuebrado, QuebraDeLinhaDoTextoComecaOutraLinha)
{
    // At 800 wide the short text is one line, and an explicit newline must give exactly two.
    const QFont fonte = QApplication::font();
    const int umaLinha = AlturaTextoQuebrado(fonte, 800, QStringLiteral("Banco de dados"));
    EXPECT_EQ(AlturaTextoQuebrado(fonte, 800, QStringLiteral("Banco de dados\nfile is not a database")), 2 * umaLinha);
}
