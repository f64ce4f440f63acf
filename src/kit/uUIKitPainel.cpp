/*
 * Provides a docking panel and a rounded card built on it. TUIPainel installs TLayoutAlinhado on
 * itself and fills its rectangle only with a colour that resolves to a valid one. TUICard paints a
 * bordered rounded rectangle instead, raises OnClick for a left press and release inside itself,
 * and raises OnResize after each resize.
 */
#include "kit/uUIKitPainel.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>

#include "kit/uUIKitDesenho.h"
#include "kit/uUIKitLayout.h"

TUIPainel::TUIPainel(QWidget* APai)
    : QWidget(APai)
{
    // The layout is created with the panel as parent, which installs it on the panel.
    new TLayoutAlinhado(this);
}

void TUIPainel::DefinirColor(const TCor& ACor)
{
    if (FCor == ACor)
        return;
    FCor = ACor;
    update();
}

void TUIPainel::paintEvent(QPaintEvent* AEvento)
{
    Q_UNUSED(AEvento);
    // Valor is invalid both for TCor::Nenhuma and for the default TCor, so either one leaves the
    // panel unpainted.
    if (const QColor cor = FCor.Valor(); cor.isValid())
        QPainter(this).fillRect(rect(), cor);
}

TUICard::TUICard(QWidget* APai)
    : TUIPainel(APai)
{
    // The card starts from the card colour rather than the panel's transparent default.
    DefinirColor(CorCartao);
}

void TUICard::DefinirCorBorda(const TCor& ACor)
{
    if (FCorBorda == ACor)
        return;
    FCorBorda = ACor;
    update();
}

void TUICard::DefinirRaio(int ARaio)
{
    if (FRaio == ARaio)
        return;
    FRaio = ARaio;
    update();
}

void TUICard::DefinirEspessura(int AEspessura)
{
    if (FEspessura == AEspessura)
        return;
    FEspessura = AEspessura;
    update();
}

void TUICard::paintEvent(QPaintEvent* AEvento)
{
    Q_UNUSED(AEvento);
    // Transparent corners: the parent's own paint shows through them.
    QPainter pintor(this);
    DesenharArredondado(pintor, rect(), Escalar(this, FRaio), std::max(1, Escalar(this, FEspessura)), FCorBorda,
                        Color());
}

void TUICard::mousePressEvent(QMouseEvent* AEvento)
{
    // Pressing any other button clears the flag, so a left release that follows it is not a click.
    FPressionado = AEvento->button() == Qt::LeftButton;
}

void TUICard::mouseReleaseEvent(QMouseEvent* AEvento)
{
    // A click needs a left press followed by a left release still inside the card; dragging out
    // cancels it.
    const bool clicou = FPressionado && AEvento->button() == Qt::LeftButton && rect().contains(AEvento->position().toPoint());
    FPressionado = false;
    if (clicou)
        emit OnClick();
}

void TUICard::resizeEvent(QResizeEvent* AEvento)
{
    TUIPainel::resizeEvent(AEvento);
    emit OnResize();
}
