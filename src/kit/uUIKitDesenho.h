#pragma once

#include <QFlags>
#include <QRect>
#include <QString>

#include "kit/uUIKitPaleta.h"

class QFont;
class QPainter;
class QPainterPath;
class QWidget;

// The painting operations shared by every control of the kit.

/// A length of the design (96 dots per inch) in the control's coordinates. Qt widget
/// coordinates are already device-independent pixels (high-DPI screens scale them by
/// the device pixel ratio), so the length is returned unchanged.
int Escalar(const QWidget* AControle, int AComprimento);

/// The rectangle from (AEsquerda, ATopo) up to, not including, (ADireita, ABase).
inline QRect Retangulo(int AEsquerda, int ATopo, int ADireita, int ABase)
{
    return {AEsquerda, ATopo, ADireita - AEsquerda, ABase - ATopo};
}

enum TLayoutTextoItem
{
    ltEsquerda = 0x01,
    ltCentro = 0x02,
    ltDireita = 0x04,
    ltTopo = 0x10,
    ltMeio = 0x20,
    ltBase = 0x40,
    /// Word-wrapped; otherwise one line.
    ltQuebra = 0x100,
    /// An ellipsis at the end when the text does not fit.
    ltReticencias = 0x200
};
Q_DECLARE_FLAGS(TLayoutTexto, TLayoutTextoItem)
Q_DECLARE_OPERATORS_FOR_FLAGS(TLayoutTexto)

/// The path of a rounded rectangle stroked with a border ABorda wide: the rectangle
/// inset by half the border, corner arcs of diameter min(width, height, 2 × ARaio),
/// a plain rectangle when that diameter is below 1.
QPainterPath CaminhoArredondado(const QRect& ARetangulo, int ARaio, int ABorda);

/// Rounded rectangle, anti-aliased: the fill, then the border (none → no border).
void DesenharArredondado(QPainter& APintor, const QRect& ARetangulo, int ARaio, int ABorda,
                         const TCor& ACorBorda, const TCor& APreenchimento);

/// Ellipse inscribed in the rectangle: the fill, then the border.
void DesenharCirculo(QPainter& APintor, const QRect& ARetangulo, const TCor& APreenchimento,
                     int ABorda, const TCor& ACorBorda);

/// A glyph text: a single character outside the private-use area ("!", "i", "…") in the
/// bold text font, anything else in the glyph font through the glyph table. The
/// painter's font and pen are restored afterwards. Empty text draws nothing.
void DesenharGlifo(QPainter& APintor, const QRect& ARetangulo, const QString& AGlifo,
                   TLayoutTexto ALayout, int ATamanho, const TCor& ACor);

/// Text in the painter's font and pen, transparent, "&" shown as it is.
void DesenharTexto(QPainter& APintor, const QRect& ARetangulo, const QString& ATexto,
                   TLayoutTexto ALayout);

/// Height of ATexto word-wrapped to ALargura, as DesenharTexto lays it out (one line for
/// an empty text).
int AlturaTextoQuebrado(const QFont& AFonte, int ALargura, const QString& ATexto);

/// The focus ring: a rounded outline 2 wide in CorTexto.
void DesenharFoco(const QWidget* AControle, QPainter& APintor, const QRect& ARetangulo, int ARaio);
