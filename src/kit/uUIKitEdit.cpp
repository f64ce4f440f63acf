/*
 * Paints a QLineEdit over a rounded field that it draws itself. It sets the field's border by
 * focus, its background by read-only state, and adds an accent line at the bottom while it is
 * focused and editable. The palette makes the base transparent so that QLineEdit's own painting
 * keeps the field visible.
 */
#include "kit/uUIKitEdit.h"

#include <QPainter>
#include <QPainterPath>

#include "kit/uUIKitDesenho.h"
#include "kit/uUIKitFontes.h"

TUIEdit::TUIEdit(QWidget* APai)
    : QLineEdit(APai)
{
    // The frame is painted in paintEvent instead.
    setFrame(false);
    setFont(FonteTexto(14));
    setTextMargins(Escalar(this, 8), 0, Escalar(this, 8), 0);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    resize(width(), 32);
    AplicarCores();
}

void TUIEdit::AplicarCores()
{
    QPalette paleta = palette();
    // A transparent base lets the field drawn in paintEvent show through QLineEdit's own painting.
    paleta.setColor(QPalette::Base, Qt::transparent);
    paleta.setColor(QPalette::Text, Cor(CorTexto));
    paleta.setColor(QPalette::Disabled, QPalette::Text, Cor(CorTextoTerciario));
    paleta.setColor(QPalette::PlaceholderText, Cor(CorTextoTerciario));
    paleta.setColor(QPalette::Highlight, Cor(CorAcento));
    paleta.setColor(QPalette::HighlightedText, Cor(CorTextoSobreAcento));
    setPalette(paleta);
}

void TUIEdit::paintEvent(QPaintEvent* AEvento)
{
    {
        QPainter pintor(this);
        const TCorPaleta fundo = isReadOnly() ? CorCampoSomenteLeitura : CorCampo;
        DesenharArredondado(pintor, rect(), Escalar(this, 4), 1, hasFocus() ? CorBordaControle : CorBorda, fundo);
        if (hasFocus() && !isReadOnly())
        {
            // The accent line along the bottom edge, inside the rounded corners.
            const int espessura = Escalar(this, 2);
            // Clipping to the rounded path keeps the accent line inside the corners.
            pintor.setClipPath(CaminhoArredondado(rect(), Escalar(this, 4), 0));
            pintor.fillRect(0, height() - espessura, width(), espessura, Cor(CorAcento));
        }
    }
    QLineEdit::paintEvent(AEvento);
}
