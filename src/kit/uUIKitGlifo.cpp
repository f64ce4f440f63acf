/*
 * Stores a glyph, its size and its colour, and repaints on each change. It paints the glyph
 * centred through DesenharGlifo, in CorTexto while FCor.EhPadrao() holds.
 */
#include "kit/uUIKitGlifo.h"

#include <QPainter>

#include "kit/uUIKitDesenho.h"

TUIGlifo::TUIGlifo(QWidget* APai)
    : QWidget(APai)
{
}

void TUIGlifo::DefinirGlifo(const QString& AGlifo)
{
    FGlifo = AGlifo;
    update();
}

void TUIGlifo::DefinirTamanho(int ATamanho)
{
    FTamanho = ATamanho;
    update();
}

void TUIGlifo::DefinirCor(const TCor& ACor)
{
    FCor = ACor;
    update();
}

void TUIGlifo::paintEvent(QPaintEvent* AEvento)
{
    Q_UNUSED(AEvento);
    QPainter pintor(this);
    DesenharGlifo(pintor, rect(), FGlifo, ltCentro | ltMeio, Escalar(this, FTamanho),
                  FCor.EhPadrao() ? TCor(CorTexto) : FCor);
}
