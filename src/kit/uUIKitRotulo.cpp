/*
 * A text label widget that stores its text, colour, layout and wrap flag and paints them with
 * DesenharTexto. Changes to the text, the wrap flag or the font go through ConteudoMudou, which
 * resizes an auto-sized, undocked label and then updates geometry and repaints. Colour and layout
 * changes only repaint. When wrapped, the height comes from heightForWidth, and resizeEvent
 * re-flows the text whenever the width changes.
 */
#include "kit/uUIKitRotulo.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include "kit/uUIKitAcessivel.h"
#include "kit/uUIKitLayout.h"

TUIRotulo::TUIRotulo(QWidget* APai)
    : QWidget(APai)
{
    // Labels start with auto size on, so ConteudoMudou resizes them for as long as they stay
    // undocked.
    DefinirAutoTamanho(this, true);
}

void TUIRotulo::DefinirTexto(const QString& ATexto)
{
    // An equal text returns early, so setting the same text causes no resize, no repaint and no
    // accessibility announcement.
    if (FTexto == ATexto)
        return;
    FTexto = ATexto;
    ConteudoMudou();
    AnunciarMudanca(this);
}

void TUIRotulo::DefinirCor(const TCor& ACor)
{
    FCor = ACor;
    update();
}

void TUIRotulo::DefinirLayout(TLayoutTexto ALayout)
{
    FLayout = ALayout;
    update();
}

void TUIRotulo::DefinirQuebra(bool AQuebra)
{
    if (FQuebra == AQuebra)
        return;
    FQuebra = AQuebra;
    ConteudoMudou();
}

QSize TUIRotulo::sizeHint() const
{
    const QFontMetrics metricas(font());
    // A wrapped label that already has a width keeps that width and asks for the matching height.
    // Before it has any width (0), it falls back to the one-line size.
    if (FQuebra && width() > 0)
        return {width(), heightForWidth(width())};
    return {metricas.horizontalAdvance(FTexto), metricas.height()};
}

bool TUIRotulo::hasHeightForWidth() const
{
    return FQuebra;
}

int TUIRotulo::heightForWidth(int ALargura) const
{
    if (!FQuebra)
        return QFontMetrics(font()).height();
    return AlturaTextoQuebrado(font(), ALargura, FTexto);
}

void TUIRotulo::paintEvent(QPaintEvent* AEvento)
{
    Q_UNUSED(AEvento);
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::TextAntialiasing);
    pintor.setFont(font());
    pintor.setPen(FCor.Resolver(CorTexto));
    // ltQuebra is added only here at paint time, so FLayout and Layout() keep the placement flags
    // exactly as the caller gave them.
    DesenharTexto(pintor, rect(), FTexto, FQuebra ? FLayout | ltQuebra : FLayout);
}

void TUIRotulo::resizeEvent(QResizeEvent* AEvento)
{
    QWidget::resizeEvent(AEvento);
    // Undocked and auto-sized: a new width re-flows the wrapped text.
    const TDisposicao disposicao = Disposicao(this);
    if (FQuebra && disposicao.AutoTamanho && disposicao.Alinhamento == alNenhum) {
        const int altura = heightForWidth(width());
        // The comparison ends the re-entry: the resize fires resizeEvent again with the same
        // width, which then finds the height already matching.
        if (altura != height())
            resize(width(), altura);
    }
}

void TUIRotulo::changeEvent(QEvent* AEvento)
{
    QWidget::changeEvent(AEvento);
    if (AEvento->type() == QEvent::FontChange)
        ConteudoMudou();
}

void TUIRotulo::ConteudoMudou()
{
    const TDisposicao disposicao = Disposicao(this);
    if (disposicao.AutoTamanho && disposicao.Alinhamento == alNenhum)
        resize(FQuebra ? QSize(width(), heightForWidth(width())) : sizeHint());
    updateGeometry();
    update();
}
