/*
 * Implements the dimming overlay as a child widget of its reference window. The constructor hides
 * it and watches the parent's events. Exibir and Fechar count nested openings, so only the last
 * Fechar hides it. While the overlay is visible, the event filter keeps its geometry equal to the
 * parent's rect. The focused control of the sender is saved on the first opening and focused again
 * when the count returns to zero.
 */
#include "kit/uFormFundo.h"

#include <QCloseEvent>
#include <QEvent>
#include <QPainter>

namespace
{

constexpr int AlfaEsmaecido = 128;

} // namespace

TFormFundo::TFormFundo(QWidget* AFormPai, bool AEsmaecer)
    : QWidget(AFormPai)
    , FEsmaecer(AEsmaecer)
{
    setObjectName(QStringLiteral("formFundo"));
    setFocusPolicy(Qt::NoFocus);
    hide();
    if (AFormPai)
        AFormPai->installEventFilter(this);
}

void TFormFundo::Exibir(QWidget* ASender)
{
    if (!parentWidget() || !parentWidget()->isVisible())
        return;
    if (ASender && FAbertas == 0)
        FFocoDoSender = ASender->focusWidget();
    ++FAbertas;
    Cobrir();
    raise();
    show();
    // Painted now, before the modal window takes over the event loop.
    repaint();
}

void TFormFundo::Fechar()
{
    // A Fechar without a matching Exibir returns at once, so the count never goes below zero.
    if (FAbertas == 0 || --FAbertas > 0)
        return;
    hide();
    if (FFocoDoSender)
        FFocoDoSender->setFocus();
    FFocoDoSender = nullptr;
}

void TFormFundo::paintEvent(QPaintEvent* AEvento)
{
    Q_UNUSED(AEvento);
    QPainter pintor(this);
    pintor.fillRect(rect(), QColor(0, 0, 0, FEsmaecer ? AlfaEsmaecido : 0));
}

void TFormFundo::closeEvent(QCloseEvent* AEvento)
{
    // Only Fechar removes the overlay.
    AEvento->ignore();
}

bool TFormFundo::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    if (AObjeto == parentWidget() && AEvento->type() == QEvent::Resize && isVisible())
        Cobrir();
    return QWidget::eventFilter(AObjeto, AEvento);
}

void TFormFundo::Cobrir()
{
    setGeometry(parentWidget()->rect());
}
