/*
 * Lets the mouse wheel scroll the nearest scroll area above the widget under the cursor when that
 * widget would not scroll by itself. RolarComRoda takes an object and an event, as an event filter
 * does. AreaRolavel walks up the parents to the first scroll area with a visible vertical bar. It
 * stops early at a combo box with an open list or at a text editor, which handle the wheel
 * themselves.
 */
#include "kit/uUIKitRoda.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QWheelEvent>

#include "kit/uUIKitDesenho.h"

namespace
{

bool RolaSozinho(const QWidget* AControle)
{
    if (const auto* combo = qobject_cast<const QComboBox*>(AControle))
        return combo->view() && combo->view()->isVisible();
    return qobject_cast<const QTextEdit*>(AControle) || qobject_cast<const QPlainTextEdit*>(AControle);
}

QAbstractScrollArea* AreaRolavel(QWidget* AControle)
{
    // The walk stops at the window boundary and never scrolls an area in another window.
    for (QWidget* atual = AControle; atual && !atual->isWindow(); atual = atual->parentWidget())
    {
        if (RolaSozinho(atual))
            return nullptr;
        auto* area = qobject_cast<QAbstractScrollArea*>(atual);
        // An area whose vertical bar is hidden has nothing to scroll, so the search goes on
        // upward.
        if (area && area->verticalScrollBar()->isVisible())
            return area;
    }
    return nullptr;
}

} // namespace

bool RolarComRoda(QObject* AAlvo, QEvent* AEvento)
{
    if (AEvento->type() != QEvent::Wheel || !AAlvo->isWidgetType())
        return false;
    const int delta = static_cast<QWheelEvent*>(AEvento)->angleDelta().y();
    QAbstractScrollArea* area = delta != 0 ? AreaRolavel(static_cast<QWidget*>(AAlvo)) : nullptr;
    if (!area)
        return false;
    QScrollBar* barra = area->verticalScrollBar();
    // One notch reports 120, which moves the bar by Escalar of 60. A finer delta of 15 gives 15 ×
    // 60 / 120 = 7 before scaling, and integer division rounds toward zero.
    barra->setValue(barra->value() - delta * Escalar(area, 60) / 120);
    AEvento->accept();
    // Returning true tells the caller the event has been consumed.
    return true;
}
