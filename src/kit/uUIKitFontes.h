#pragma once

#include <QFlags>
#include <QFont>
#include <QString>
#include <QStringList>

// The text and glyph fonts, bundled as resources so that every desktop draws the same.

enum TEstiloFonteItem
{
    efNegrito = 1,
    efItalico = 2,
    efSublinhado = 4
};
Q_DECLARE_FLAGS(TEstiloFonte, TEstiloFonteItem)
Q_DECLARE_OPERATORS_FOR_FLAGS(TEstiloFonte)

/// Registers the bundled fonts with Qt; later calls do nothing. The font functions below
/// call it, so callers need it only to have the fonts before the first paint.
void CarregarFontes();

/// "Segoe UI" where installed, else the bundled Open Sans, else Noto Sans.
QStringList FamiliasTexto();

/// The text font of ATamanho pixels of character height.
QFont FonteTexto(int ATamanho, TEstiloFonte AEstilo = {});

/// The glyph font of ATamanho pixels, never merged with another font: a code point it
/// lacks must not be drawn from a text font.
QFont FonteGlifo(int ATamanho);

/// Width in pixels of ATexto drawn in a copy of AFonte with AEstilo ("&" is literal).
int LarguraTexto(const QFont& AFonte, TEstiloFonte AEstilo, const QString& ATexto);

/// AFonte with the style AEstilo (others cleared).
QFont ComEstilo(QFont AFonte, TEstiloFonte AEstilo);
