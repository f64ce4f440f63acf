/*
 * Docks child widgets to the edges of their parent. Each child's TDisposicao is kept as a dynamic
 * property, so the free setters and the layout read and write the same record. The setters store
 * the record and invalidate the parent's layout. InserirNaOrdem stamps a global creation number,
 * adds the child and re-sorts. setGeometry then places the children group by group, shrinking a
 * free rectangle as it goes. AlturaConteudo and LarguraConteudo estimate the content size for
 * auto-sized panels. An event filter re-docks the siblings when a child is resized from outside,
 * and FDispondo silences the resizes the layout itself causes.
 */
#include "kit/uUIKitLayout.h"

#include <algorithm>

#include <QEvent>
#include <QVariant>
#include <QWidget>

#include "kit/uUIKitDesenho.h"

namespace
{

constexpr const char* PropriedadeDisposicao = "kitDisposicao";

// One counter shared by all parents that only grows, so any later insertion gets a larger Ordem
// than every earlier one.
int ContadorCriacao = 0;

void GuardarDisposicao(QWidget* AControle, const TDisposicao& ADisposicao)
{
    // Storing the record alone changes nothing on screen; invalidating makes the next layout pass
    // use it. A control without a parent, or whose parent has no layout, only stores the record.
    AControle->setProperty(PropriedadeDisposicao, QVariant::fromValue(ADisposicao));
    if (QWidget* pai = AControle->parentWidget(); pai && pai->layout())
        pai->layout()->invalidate();
}

bool Docado(const QWidget* AControle)
{
    // A control that was never given a record reads as alNenhum, so it counts as undocked.
    const TAlinhamento alinhamento = Disposicao(AControle).Alinhamento;
    return alinhamento != alNenhum;
}

// The height a top, bottom or client child takes at ALargura.
int AlturaDe(const QWidget* AControle, int ALargura)
{
    // Fixed-size children keep their current height. heightForWidth can return -1 for widgets
    // without that support, hence the clamp at 0.
    if (!Disposicao(AControle).AutoTamanho)
        return AControle->height();
    if (AControle->hasHeightForWidth())
        return std::max(0, AControle->heightForWidth(ALargura));
    return AControle->sizeHint().height();
}

// The width a left or right child takes.
int LarguraDe(const QWidget* AControle)
{
    return Disposicao(AControle).AutoTamanho ? AControle->sizeHint().width() : AControle->width();
}

} // namespace

TDisposicao Disposicao(const QWidget* AControle)
{
    // An unset property yields a default-constructed record: alNenhum, zero margins, Ordem 0, not
    // auto-sized.
    return AControle->property(PropriedadeDisposicao).value<TDisposicao>();
}

TLayoutAlinhado::TLayoutAlinhado(QWidget* APai)
    : QLayout(APai)
{
    // There is no padding until DefinirPadding sets it. With SetNoConstraint the layout does not
    // impose a minimum or maximum size on the parent.
    setContentsMargins(0, 0, 0, 0);
    setSizeConstraint(QLayout::SetNoConstraint);
}

TLayoutAlinhado::~TLayoutAlinhado()
{
    // takeAt also removes the event filter. Deleting the layout items does not delete the widgets
    // they hold.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void TLayoutAlinhado::addItem(QLayoutItem* AItem)
{
    FItens.append(AItem);
    // The filter lets eventFilter see when this child is resized.
    if (QWidget* controle = AItem->widget())
        controle->installEventFilter(this);
    invalidate();
}

QLayoutItem* TLayoutAlinhado::itemAt(int AIndice) const
{
    // QList::value gives nullptr past the end, which is how QLayout callers detect the end of the
    // items.
    return FItens.value(AIndice);
}

QLayoutItem* TLayoutAlinhado::takeAt(int AIndice)
{
    if (AIndice < 0 || AIndice >= FItens.size())
        return nullptr;
    QLayoutItem* item = FItens.takeAt(AIndice);
    if (QWidget* controle = item->widget())
        controle->removeEventFilter(this);
    invalidate();
    return item;
}

int TLayoutAlinhado::count() const
{
    return static_cast<int>(FItens.size());
}

int TLayoutAlinhado::AlturaConteudo(int ALargura) const
{
    const QMargins padding = contentsMargins();
    // Top and bottom heights are summed. Side widths are subtracted from largura, and the width
    // left over is then used to measure the client's height.
    int largura = ALargura - padding.left() - padding.right();
    int empilhada = 0;
    QList<const QWidget*> lado;
    for (const QLayoutItem* item : FItens)
    {
        const QWidget* controle = item->widget();
        if (!controle || item->isEmpty())
            continue;
        const TDisposicao disposicao = Disposicao(controle);
        const QMargins& m = disposicao.Margens;
        switch (disposicao.Alinhamento)
        {
        case alTopo:
        case alBase:
            // Example: margins of 4 above and 2 below around a 30-pixel child add 36 to the stack.
            empilhada += m.top() + AlturaDe(controle, largura - m.left() - m.right()) + m.bottom();
            break;
        case alEsquerda:
        case alDireita:
            largura -= m.left() + LarguraDe(controle) + m.right();
            lado.append(controle);
            break;
        case alCliente:
            lado.append(controle);
            break;
        case alNenhum:
            break;
        }
    }
    // Side and client children lengthen an auto-sized panel only when their own height
    // follows their content; the others are stretched to whatever the panel has.
    int maiorLado = 0;
    for (const QWidget* controle : lado)
    {
        const TDisposicao disposicao = Disposicao(controle);
        if (!disposicao.AutoTamanho)
            continue;
        const QMargins& m = disposicao.Margens;
        // A client child is measured at the width the sides leave; side children use their
        // size-hint height.
        const int alturaPropria = disposicao.Alinhamento == alCliente
                                      ? AlturaDe(controle, largura - m.left() - m.right())
                                      : controle->sizeHint().height();
        maiorLado = std::max(maiorLado, m.top() + alturaPropria + m.bottom());
    }
    // Example: padding of 8 above and below, a stack of 60 and a tallest side child of 100 give
    // 176.
    return padding.top() + empilhada + maiorLado + padding.bottom();
}

int TLayoutAlinhado::LarguraConteudo() const
{
    const QMargins padding = contentsMargins();
    // Side widths add up because those children sit next to each other. Other docked children
    // contribute only the widest auto-sized one; fixed-size ones are left out.
    int lado = 0;
    int maiorOutro = 0;
    for (const QLayoutItem* item : FItens)
    {
        const QWidget* controle = item->widget();
        if (!controle || item->isEmpty())
            continue;
        const TDisposicao disposicao = Disposicao(controle);
        const QMargins& m = disposicao.Margens;
        if (disposicao.Alinhamento == alEsquerda || disposicao.Alinhamento == alDireita)
            lado += m.left() + LarguraDe(controle) + m.right();
        else if (disposicao.Alinhamento != alNenhum && disposicao.AutoTamanho)
            maiorOutro = std::max(maiorOutro, m.left() + controle->sizeHint().width() + m.right());
    }
    return padding.left() + lado + maiorOutro + padding.right();
}

QSize TLayoutAlinhado::sizeHint() const
{
    const QWidget* pai = parentWidget();
    // Height is measured at the parent's current width, so a wrapped child reports the height it
    // really needs there. Without a parent, the content width is used.
    const int largura = pai ? pai->width() : LarguraConteudo();
    return {LarguraConteudo(), AlturaConteudo(largura)};
}

QSize TLayoutAlinhado::minimumSize() const
{
    // A zero minimum lets the parent shrink freely; setGeometry clamps widths and heights at 0.
    return {0, 0};
}

bool TLayoutAlinhado::hasHeightForWidth() const
{
    return true;
}

int TLayoutAlinhado::heightForWidth(int ALargura) const
{
    return AlturaConteudo(ALargura);
}

void TLayoutAlinhado::setGeometry(const QRect& ARetangulo)
{
    QLayout::setGeometry(ARetangulo);
    // The free area starts inside the padding.
    QRect livre = ARetangulo.marginsRemoved(contentsMargins());
    // While this flag is set, eventFilter ignores the Resize events that the setGeometry calls
    // below trigger, which would otherwise invalidate again.
    FDispondo = true;
    // Tops and bottoms take the full width first, then the sides share the height left over, then
    // the client fills the rest. Within a group the list order decides, so the first top child
    // sits highest.
    for (TAlinhamento grupo : {alTopo, alBase, alEsquerda, alDireita, alCliente})
    {
        for (QLayoutItem* item : FItens)
        {
            QWidget* controle = item->widget();
            if (!controle || item->isEmpty())
                continue;
            const TDisposicao disposicao = Disposicao(controle);
            if (disposicao.Alinhamento != grupo)
                continue;
            const QMargins& m = disposicao.Margens;
            const int largura = std::max(0, livre.width() - m.left() - m.right());
            const int altura = std::max(0, livre.height() - m.top() - m.bottom());
            QRect destino;
            switch (grupo)
            {
            case alTopo:
                // Example: with free top 0 and margins of 4 above and 2 below, a 30-pixel child
                // gets y 4..33, and the free top moves to 36.
                destino = QRect(livre.left() + m.left(), livre.top() + m.top(), largura, AlturaDe(controle, largura));
                livre.setTop(destino.bottom() + 1 + m.bottom());
                break;
            case alBase:
            {
                const int propria = AlturaDe(controle, largura);
                // Mirror of the top case, counting up from the free area's bottom edge.
                destino = QRect(livre.left() + m.left(), livre.bottom() + 1 - m.bottom() - propria, largura, propria);
                livre.setBottom(destino.top() - 1 - m.top());
                break;
            }
            case alEsquerda:
                destino = QRect(livre.left() + m.left(), livre.top() + m.top(), LarguraDe(controle), altura);
                livre.setLeft(destino.right() + 1 + m.right());
                break;
            case alDireita:
            {
                const int propria = LarguraDe(controle);
                destino = QRect(livre.right() + 1 - m.right() - propria, livre.top() + m.top(), propria, altura);
                livre.setRight(destino.left() - 1 - m.left());
                break;
            }
            case alCliente:
                // The client does not shrink the free area, so several client children would
                // overlap in the same rect.
                destino = QRect(livre.left() + m.left(), livre.top() + m.top(), largura, altura);
                break;
            case alNenhum:
                break;
            }
            controle->setGeometry(destino);
        }
    }
    FDispondo = false;
}

void TLayoutAlinhado::invalidate()
{
    QLayout::invalidate();
    // A parent not marked auto-sized keeps its size, so the change stops there.
    if (QWidget* pai = parentWidget(); pai && Disposicao(pai).AutoTamanho)
        pai->updateGeometry();
}

void TLayoutAlinhado::Reordenar()
{
    // Client children are never re-sorted.
    for (TAlinhamento grupo : {alTopo, alBase, alEsquerda, alDireita})
    {
        // Only children with Ordem above 0 are sorted, and only among the slots they already hold;
        // unnumbered ones stay put. Example: [A(3), X(0), B(1)] in one group becomes [B, X, A].
        QList<int> posicoes;
        QList<QLayoutItem*> numerados;
        for (int i = 0; i < FItens.size(); ++i)
        {
            const QWidget* controle = FItens[i]->widget();
            if (!controle)
                continue;
            const TDisposicao disposicao = Disposicao(controle);
            if (disposicao.Alinhamento == grupo && disposicao.Ordem > 0)
            {
                posicoes.append(i);
                numerados.append(FItens[i]);
            }
        }
        // The stable sort keeps equal numbers in their list order.
        std::stable_sort(numerados.begin(), numerados.end(), [](QLayoutItem* A, QLayoutItem* B) {
            return Disposicao(A->widget()).Ordem < Disposicao(B->widget()).Ordem;
        });
        for (int i = 0; i < posicoes.size(); ++i)
            FItens[posicoes[i]] = numerados[i];
    }
    invalidate();
}

bool TLayoutAlinhado::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    // A docked child resized by its owner (a table that grew, a panel given a new
    // height) moves the siblings docked after it.
    if (AEvento->type() == QEvent::Resize && !FDispondo && AObjeto->isWidgetType() &&
        Docado(static_cast<QWidget*>(AObjeto)))
        invalidate();
    return QLayout::eventFilter(AObjeto, AEvento);
}

TLayoutAlinhado* LayoutAlinhado(QWidget* APai)
{
    if (!APai)
        return nullptr;
    if (!APai->layout())
        return new TLayoutAlinhado(APai);
    // qobject_cast gives null when the existing layout is of another kind.
    return qobject_cast<TLayoutAlinhado*>(APai->layout());
}

void InserirNaOrdem(QWidget* AControle, QWidget* APai)
{
    TDisposicao disposicao = Disposicao(AControle);
    // Pre-increment means the first control gets 1, keeping 0 as the "unnumbered" mark.
    disposicao.Ordem = ++ContadorCriacao;
    AControle->setProperty(PropriedadeDisposicao, QVariant::fromValue(disposicao));
    // This is read before setParent, because reparenting hides a widget. A control hidden by an
    // explicit hide() stays hidden; any other is shown again below.
    const bool ocultoDeProposito = AControle->isHidden() && AControle->testAttribute(Qt::WA_WState_ExplicitShowHide);
    if (AControle->parentWidget() != APai)
        AControle->setParent(APai);
    LayoutAlinhado(APai);
    // Adds the control to whatever layout the parent has, but only once.
    if (QLayout* layout = APai->layout(); layout && layout->indexOf(AControle) < 0)
        layout->addWidget(AControle);
    if (!ocultoDeProposito)
        AControle->show();
    ReordenarFilhos(APai);
}

void ReordenarFilhos(QWidget* APai)
{
    // Does nothing for a null parent or a layout of another kind.
    if (auto* layout = qobject_cast<TLayoutAlinhado*>(APai ? APai->layout() : nullptr))
        layout->Reordenar();
}

void DefinirAlinhamento(QWidget* AControle, TAlinhamento AAlinhamento)
{
    TDisposicao disposicao = Disposicao(AControle);
    disposicao.Alinhamento = AAlinhamento;
    GuardarDisposicao(AControle, disposicao);
    // Docking a child whose parent has no layout creates the docking layout. A parentless control
    // only stores the record.
    if (TLayoutAlinhado* layout = LayoutAlinhado(AControle->parentWidget()); layout && layout->indexOf(AControle) < 0)
        layout->addWidget(AControle);
}

void DefinirAutoTamanho(QWidget* AControle, bool AAuto)
{
    TDisposicao disposicao = Disposicao(AControle);
    disposicao.AutoTamanho = AAuto;
    GuardarDisposicao(AControle, disposicao);
}

void DefinirPadding(QWidget* APainel, int AEsquerda, int ATopo, int ADireita, int ABase)
{
    // Values are in design pixels, scaled for the panel. The call is ignored when the panel has
    // another kind of layout.
    if (TLayoutAlinhado* layout = LayoutAlinhado(APainel))
        layout->setContentsMargins(Escalar(APainel, AEsquerda), Escalar(APainel, ATopo), Escalar(APainel, ADireita),
                                   Escalar(APainel, ABase));
}

void DefinirMargens(QWidget* AControle, int AEsquerda, int ATopo, int ADireita, int ABase)
{
    TDisposicao disposicao = Disposicao(AControle);
    // Margins are scaled for the control itself, not for its parent.
    disposicao.Margens = QMargins(Escalar(AControle, AEsquerda), Escalar(AControle, ATopo),
                                  Escalar(AControle, ADireita), Escalar(AControle, ABase));
    GuardarDisposicao(AControle, disposicao);
}
