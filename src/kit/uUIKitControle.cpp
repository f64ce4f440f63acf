/*
 * Provides the base controls. TUIControleFocavel tracks hover, repaints on focus and enabled
 * changes, shows a hand cursor while enabled, and offers key helpers and a search for a neighbour
 * among sibling controls. TUIControleClicavel adds press tracking. A left release inside after a
 * left press, or Return, Enter or Space, calls the virtual AoAcionar. Leaving with the mouse
 * clears a pending press through AoSairMouse.
 */
#include "kit/uUIKitControle.h"

#include <algorithm>

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>

TUIControleFocavel::TUIControleFocavel(QWidget* APai)
    : QWidget(APai)
{
    setFocusPolicy(Qt::StrongFocus);
    AtualizarCursor();
}

void TUIControleFocavel::DefinirTabStop(bool ATabStop)
{
    FTabStop = ATabStop;
    // Turning the tab stop off also removes click focus, not only tab focus.
    setFocusPolicy(ATabStop ? Qt::StrongFocus : Qt::NoFocus);
}

void TUIControleFocavel::enterEvent(QEnterEvent* AEvento)
{
    QWidget::enterEvent(AEvento);
    FHover = true;
    update();
}

void TUIControleFocavel::leaveEvent(QEvent* AEvento)
{
    QWidget::leaveEvent(AEvento);
    FHover = false;
    // The hook runs before the repaint, so a subclass's cleared state is what gets painted.
    AoSairMouse();
    update();
}

void TUIControleFocavel::focusInEvent(QFocusEvent* AEvento)
{
    QWidget::focusInEvent(AEvento);
    update();
}

void TUIControleFocavel::focusOutEvent(QFocusEvent* AEvento)
{
    QWidget::focusOutEvent(AEvento);
    update();
}

void TUIControleFocavel::changeEvent(QEvent* AEvento)
{
    QWidget::changeEvent(AEvento);
    if (AEvento->type() == QEvent::EnabledChange)
    {
        AtualizarCursor();
        update();
    }
}

bool TUIControleFocavel::TeclaDeAcao(const QKeyEvent* AEvento)
{
    const int tecla = AEvento->key();
    return tecla == Qt::Key_Return || tecla == Qt::Key_Enter || tecla == Qt::Key_Space;
}

// Up and Left both give -1, and Down and Right give +1, so vertical and horizontal groups share
// one step.
int TUIControleFocavel::DirecaoDaSeta(const QKeyEvent* AEvento)
{
    switch (AEvento->key())
    {
    case Qt::Key_Up:
    case Qt::Key_Left:
        return -1;
    case Qt::Key_Down:
    case Qt::Key_Right:
        return 1;
    default:
        return 0;
    }
}

// Collects the direct siblings that are visible, enabled and accepted by AMesmoGrupo, plus this
// control in any case. It sorts them in reading order, by y and then x, and steps ADirecao from
// this control. For siblings at (0,0), (100,0) and (0,40), a step of +1 from the second gives the
// third. Past either end it returns nullptr, without wrapping.
TUIControleFocavel* TUIControleFocavel::VizinhoNoGrupo(
    int ADirecao, const std::function<bool(const TUIControleFocavel*)>& AMesmoGrupo) const
{
    if (!parentWidget() || ADirecao == 0)
        return nullptr;
    QList<TUIControleFocavel*> grupo;
    for (TUIControleFocavel* irmao : parentWidget()->findChildren<TUIControleFocavel*>(Qt::FindDirectChildrenOnly))
        if (irmao == this || (irmao->isVisible() && irmao->isEnabled() && AMesmoGrupo(irmao)))
            grupo << irmao;
    std::stable_sort(grupo.begin(), grupo.end(), [](const QWidget* AUm, const QWidget* AOutro) {
        return std::pair(AUm->y(), AUm->x()) < std::pair(AOutro->y(), AOutro->x());
    });
    const qsizetype alvo = grupo.indexOf(const_cast<TUIControleFocavel*>(this)) + ADirecao;
    return alvo >= 0 && alvo < grupo.size() ? grupo[alvo] : nullptr;
}

void TUIControleFocavel::AtualizarCursor()
{
    setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TUIControleClicavel::mousePressEvent(QMouseEvent* AEvento)
{
    if (AEvento->button() != Qt::LeftButton)
        return;
    FPressionado = true;
    update();
}

void TUIControleClicavel::mouseReleaseEvent(QMouseEvent* AEvento)
{
    if (AEvento->button() != Qt::LeftButton)
        return;
    // A click completes only if the left press began on this control and the release lands inside
    // its rectangle. FPressionado is cleared before AoAcionar runs.
    const bool completo = FPressionado && rect().contains(AEvento->position().toPoint());
    FPressionado = false;
    update();
    if (completo)
        AoAcionar();
}

void TUIControleClicavel::keyPressEvent(QKeyEvent* AEvento)
{
    // Keys other than Return, Enter and Space go to the base class unhandled.
    if (!TeclaDeAcao(AEvento))
    {
        TUIControleFocavel::keyPressEvent(AEvento);
        return;
    }
    AEvento->accept();
    AoAcionar();
}

void TUIControleClicavel::AoSairMouse()
{
    FPressionado = false;
}
