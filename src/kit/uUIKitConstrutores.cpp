/*
 * Provides builders that create a control, apply its settings and then dock it through Encaixar.
 * Encaixar sets the alignment before inserting the control into its parent's docking order. Every
 * setting is applied before docking, so insertion sees the final size, font and alignment. Each
 * control is created with APai as its Qt parent.
 */
#include "kit/uUIKitConstrutores.h"

#include <QComboBox>
#include <QScrollArea>
#include <QWidget>

#include "kit/uUIKitEdit.h"
#include "kit/uUIKitGlifo.h"
#include "kit/uUIKitOpcao.h"
#include "kit/uUIKitPainel.h"
#include "kit/uUIKitRotulo.h"

namespace
{

// Drop-down lists stand as tall as the edit fields beside them.
constexpr int AlturaLista = 30;

// The alignment is set first, then the control is placed in its parent's docking order.
void Encaixar(QWidget* AControle, QWidget* APai, TAlinhamento AAlinhamento)
{
    DefinirAlinhamento(AControle, AAlinhamento);
    InserirNaOrdem(AControle, APai);
}

// A size of zero or less keeps the control's current size. Left and right docks take ATamanho as
// the width and all others as the height, so NovoPainel(p, alTopo, 40) gives a panel 40 pixels
// high.
void DefinirTamanhoDocado(QWidget* AControle, TAlinhamento AAlinhamento, int ATamanho)
{
    if (ATamanho <= 0)
        return;
    if (AAlinhamento == alEsquerda || AAlinhamento == alDireita)
        AControle->resize(ATamanho, AControle->height());
    else
        AControle->resize(AControle->width(), ATamanho);
}

} // namespace

TUIPainel* NovoPainel(QWidget* APai, TAlinhamento AAlinhamento, int ATamanho, const TCor& ACor)
{
    auto* painel = new TUIPainel(APai);
    painel->DefinirColor(ACor);
    DefinirTamanhoDocado(painel, AAlinhamento, ATamanho);
    Encaixar(painel, APai, AAlinhamento);
    return painel;
}

TUICard* NovoCard(QWidget* APai, TAlinhamento AAlinhamento, int ATamanho, int APadding)
{
    auto* card = new TUICard(APai);
    DefinirTamanhoDocado(card, AAlinhamento, ATamanho);
    // The same padding goes on all four sides of the card's layout.
    card->layout()->setContentsMargins(APadding, APadding, APadding, APadding);
    Encaixar(card, APai, AAlinhamento);
    return card;
}

TUIRotulo* NovoRotulo(QWidget* APai, const QString& ATexto, int ATamanho, TEstiloFonte AEstilo, const TCor& ACor,
                      TAlinhamento AAlinhamento)
{
    auto* rotulo = new TUIRotulo(APai);
    rotulo->setFont(FonteTexto(ATamanho, AEstilo));
    rotulo->DefinirCor(ACor);
    // Labels docked to the top, bottom or client area wrap their words; other alignments such as
    // alEsquerda or alNenhum stay on one line.
    rotulo->DefinirQuebra(AAlinhamento == alTopo || AAlinhamento == alBase || AAlinhamento == alCliente);
    rotulo->DefinirTexto(ATexto);
    Encaixar(rotulo, APai, AAlinhamento);
    return rotulo;
}

TUIGlifo* NovoGlifo(QWidget* APai, const QString& AGlifo, int ATamanho, const TCor& ACor, TAlinhamento AAlinhamento,
                    int ACaixa)
{
    auto* glifo = new TUIGlifo(APai);
    glifo->DefinirGlifo(AGlifo);
    glifo->DefinirTamanho(ATamanho);
    glifo->DefinirCor(ACor);
    glifo->resize(ACaixa, ACaixa);
    Encaixar(glifo, APai, AAlinhamento);
    return glifo;
}

TUIBotao* NovoBotao(QWidget* APai, const QString& ACaption, TUIBotaoTipo ATipo, std::function<void()> AAoClicar,
                    TAlinhamento AAlinhamento, const QString& AGlifo)
{
    auto* botao = new TUIBotao(APai);
    botao->DefinirTipo(ATipo);
    botao->DefinirCaption(ACaption);
    botao->DefinirGlifo(AGlifo);
    // An empty function connects nothing. The button itself is the connection's context, so the
    // connection ends with the button.
    if (AAoClicar)
        QObject::connect(botao, &TUIBotao::OnClick, botao, std::move(AAoClicar));
    // Sized only after the kind, caption and glyph are set, because LarguraIdeal reads all three.
    botao->AjustarLargura();
    Encaixar(botao, APai, AAlinhamento);
    return botao;
}

TUIEdit* NovoEdit(QWidget* APai, const QString& ATexto, int ALargura, TAlinhamento AAlinhamento)
{
    auto* edit = new TUIEdit(APai);
    edit->setText(ATexto);
    edit->resize(ALargura, edit->height());
    Encaixar(edit, APai, AAlinhamento);
    return edit;
}

QComboBox* NovaLista(QWidget* APai, const QString& ANome, int ALargura, TAlinhamento AAlinhamento)
{
    auto* lista = new QComboBox(APai);
    lista->setObjectName(ANome);
    lista->setFont(FonteTexto(14));
    // The height is the fixed AlturaLista, not passed through Escalar.
    lista->resize(ALargura, AlturaLista);
    Encaixar(lista, APai, AAlinhamento);
    return lista;
}

TUIOpcao* NovaOpcao(QWidget* APai, const QString& ANome, const QString& ATitulo, const QString& ADetalhe, int AGrupo,
                    TAlinhamento AAlinhamento)
{
    auto* opcao = new TUIOpcao(APai);
    opcao->setObjectName(ANome);
    opcao->DefinirTitulo(ATitulo);
    opcao->DefinirDetalhe(ADetalhe);
    opcao->DefinirGrupo(AGrupo);
    Encaixar(opcao, APai, AAlinhamento);
    return opcao;
}

QScrollArea* NovaRolagem(QWidget* APai)
{
    auto* rolagem = new QScrollArea(APai);
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rolagem->setWidgetResizable(true);
    // Turning off the viewport's auto-fill lets the parent show around the content.
    rolagem->viewport()->setAutoFillBackground(false);
    Encaixar(rolagem, APai, alCliente);
    return rolagem;
}
