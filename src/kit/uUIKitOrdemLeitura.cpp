/*
 * Orders Tab focus by on-screen position instead of creation order. EmOrdemDeLeitura sorts one
 * parent's children into horizontal bands and then left to right. ColetarNaOrdem applies it
 * recursively, depth first, so each subtree is finished before its next sibling.
 * OrdenarTabPelaLeitura then chains the collected controls with QWidget::setTabOrder. An
 * application-wide event filter re-runs that chaining on every Tab or Shift+Tab press, before Qt
 * moves the focus.
 */
#include "kit/uUIKitOrdemLeitura.h"

#include <algorithm>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include "kit/uUIKitLayout.h"

namespace
{

void ColetarNaOrdem(const QWidget* APai, QWidgetList& AControles)
{
    QWidgetList filhos;
    for (QObject* objeto : APai->children())
        if (auto* filho = qobject_cast<QWidget*>(objeto); filho && !filho->isWindow() && filho->isVisible())
            filhos << filho;
    for (QWidget* filho : EmOrdemDeLeitura(filhos))
    {
        // A control with a focus proxy is skipped, but its children are still visited.
        if ((filho->focusPolicy() & Qt::TabFocus) && !filho->focusProxy())
            AControles << filho;
        ColetarNaOrdem(filho, AControles);
    }
}

/// @brief Chains the window of the focused control again when Tab or Shift+Tab is pressed.
class TOrdemDeLeitura : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override
    {
        auto* controle = qobject_cast<QWidget*>(AObjeto);
        // An application filter sees the key press as it travels to each object. Acting only when
        // the object is its window's focus widget chains the window once per press.
        if (AEvento->type() != QEvent::KeyPress || !controle || controle->window()->focusWidget() != controle)
            return false;
        const auto* tecla = static_cast<QKeyEvent*>(AEvento);
        const bool tab = tecla->key() == Qt::Key_Tab || tecla->key() == Qt::Key_Backtab;
        QWidget* janela = controle->window();
        // Only the kit's docked windows: Qt's own dialogs keep the order their layouts give.
        if (tab && !(tecla->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            && qobject_cast<TLayoutAlinhado*>(janela->layout()))
            OrdenarTabPelaLeitura(janela);
        // The event is never consumed, so Qt's own focus move follows on the freshly chained
        // order.
        return false;
    }
};

} // namespace

QWidgetList EmOrdemDeLeitura(QWidgetList AControles)
{
    // The sorts are stable, so widgets with the same top or left keep their incoming order.
    std::stable_sort(AControles.begin(), AControles.end(),
                     [](const QWidget* A, const QWidget* B) { return A->geometry().top() < B->geometry().top(); });
    for (qsizetype inicio = 0; inicio < AControles.size();)
    {
        int base = AControles[inicio]->geometry().bottom();
        qsizetype fim = inicio + 1;
        // A band grows while the next widget starts at or above the lowest bottom reached so far.
        // For example, rows spanning 0 to 20, 10 to 40 and 35 to 50 all fall into one band, since
        // 10 is within 20 and 35 is within 40.
        while (fim < AControles.size() && AControles[fim]->geometry().top() <= base)
            base = std::max(base, AControles[fim++]->geometry().bottom());
        std::stable_sort(AControles.begin() + inicio, AControles.begin() + fim,
                         [](const QWidget* A, const QWidget* B) { return A->geometry().left() < B->geometry().left(); });
        inicio = fim;
    }
    return AControles;
}

void OrdenarTabPelaLeitura(QWidget* AJanela)
{
    QWidgetList controles;
    ColetarNaOrdem(AJanela, controles);
    for (qsizetype i = 0; i + 1 < controles.size(); ++i)
        QWidget::setTabOrder(controles[i], controles[i + 1]);
}

void InstalarOrdemDeLeitura()
{
    static const bool instalada = [] {
        // The static initialiser runs once, so repeated calls add no further filters. The filter
        // is parented to qApp, which must already exist.
        qApp->installEventFilter(new TOrdemDeLeitura(qApp));
        return true;
    }();
    Q_UNUSED(instalada);
}
