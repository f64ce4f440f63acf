/*
 * Draws one clickable sidebar entry: a glyph column, an elided caption, and, when selected, a
 * highlighted background with a short accent bar on the left. The selection is held in
 * FSelecionado and changed from outside through DefinirSelecionado. Arrow keys hop the focus to
 * the neighbouring TUINavItem within the group, other keys go to the clickable base, and
 * activation is raised as OnClick.
 */
#include "kit/uUIKitNavItem.h"

#include <QKeyEvent>
#include <QPainter>

#include "kit/uUIKitAcessivel.h"
#include "kit/uUIKitDesenho.h"
#include "kit/uUIKitFontes.h"

TUINavItem::TUINavItem(QWidget* APai)
    : TUIControleClicavel(APai)
{
    resize(200, 38);
    setFont(FonteTexto(14));
}

void TUINavItem::DefinirGlifo(const QString& AGlifo)
{
    FGlifo = AGlifo;
    update();
}

void TUINavItem::DefinirCaption(const QString& ACaption)
{
    FCaption = ACaption;
    update();
}

void TUINavItem::DefinirSelecionado(bool ASelecionado)
{
    // Setting the same value again neither repaints nor announces a state change.
    if (FSelecionado == ASelecionado)
        return;
    FSelecionado = ASelecionado;
    update();
    AnunciarEstado(this);
}

void TUINavItem::keyPressEvent(QKeyEvent* AEvento)
{
    const int direcao = DirecaoDaSeta(AEvento);
    if (direcao == 0)
    {
        // Any key that is not an arrow keeps the base behaviour.
        TUIControleClicavel::keyPressEvent(AEvento);
        return;
    }
    // An arrow is consumed even when there is no neighbour, so the focus stays put at either end
    // of the list.
    AEvento->accept();
    // Only sibling nav items count as neighbours; other focusable controls in the group are
    // skipped.
    const auto ehItem = [](const TUIControleFocavel* AIrmao) { return qobject_cast<const TUINavItem*>(AIrmao); };
    if (TUIControleFocavel* vizinho = VizinhoNoGrupo(direcao, ehItem))
        vizinho->setFocus(Qt::TabFocusReason);
}

void TUINavItem::paintEvent(QPaintEvent* AEvento)
{
    Q_UNUSED(AEvento);
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::TextAntialiasing);
    if (FSelecionado || Hover())
        DesenharArredondado(pintor, rect(), Escalar(this, 5), 0, TCor::Nenhuma(), FSelecionado ? CorSelecao : CorHover);
    if (FSelecionado)
    {
        const int altura = Escalar(this, 18);
        // The accent bar is 3 scaled pixels wide and 18 tall, centred vertically against the left
        // edge.
        DesenharArredondado(pintor, QRect(0, (height() - altura) / 2, Escalar(this, 3), altura), Escalar(this, 2), 0,
                            TCor::Nenhuma(), CorAcento);
    }
    DesenharGlifo(pintor, QRect(Escalar(this, 10), 0, Escalar(this, 24), height()), FGlifo, ltCentro | ltMeio,
                  Escalar(this, 16), CorTexto);
    pintor.setFont(ComEstilo(font(), FSelecionado ? efNegrito : TEstiloFonte()));
    pintor.setPen(Cor(CorTexto));
    const int x = Escalar(this, 44);
    // The caption starts at 44 scaled pixels, clear of the glyph column that spans 10 to 34, and
    // stops 4 pixels short of the right edge.
    DesenharTexto(pintor, QRect(x, 0, width() - Escalar(this, 4) - x, height()), FCaption,
                  ltEsquerda | ltMeio | ltReticencias);
    if (hasFocus())
        DesenharFoco(this, pintor, rect(), Escalar(this, 5));
}

void TUINavItem::AoAcionar()
{
    emit OnClick();
}
