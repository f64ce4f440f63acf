/*
 * Builds Qt palettes from the kit's light or dark colours and applies them to the application and
 * to standard controls. The desktop's palette is saved once, before the kit first replaces the
 * application palette. PaletaQt always starts from that saved palette, so roles it does not set
 * keep the desktop's values. AplicarTemaForm sets a window's background and then walks its widget
 * tree, colouring each control by its type.
 */
#include "kit/uUIKitTema.h"

#include <optional>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include "kit/uUIKitEdit.h"
#include "kit/uUIKitPaleta.h"

namespace
{

std::optional<QPalette>& PaletaOriginal()
{
    // Empty until DefinirModoEscuroApp first runs; after that it holds the desktop palette for the
    // rest of the process.
    static std::optional<QPalette> Paleta;
    return Paleta;
}

// The AEscuro default is evaluated on each call, so callers that omit it get the theme active at
// that moment.
void Pintar(QPalette& APaleta, QPalette::ColorRole APapel, TCorPaleta ACor,
            bool AEscuro = TemaEscuroAtivo())
{
    // The QPalette::All group sets active, inactive and disabled alike. PaletaQt overrides the
    // disabled text roles afterwards.
    APaleta.setColor(QPalette::All, APapel, Cor(ACor, AEscuro));
}

void AplicarCampo(QWidget* ACampo, TCorPaleta AFundo)
{
    // The function starts from the control's own palette, so roles it does not touch are kept.
    QPalette paleta = ACampo->palette();
    Pintar(paleta, QPalette::Base, AFundo);
    Pintar(paleta, QPalette::Text, CorTexto);
    Pintar(paleta, QPalette::Button, AFundo);
    Pintar(paleta, QPalette::ButtonText, CorTexto);
    ACampo->setPalette(paleta);
}

void AplicarUm(QWidget* AControle)
{
    // Kit edits recolour themselves through AplicarCores. Plain edit boxes and combo boxes get
    // only their field and text roles, while scroll areas take the whole palette of the current
    // theme.
    if (auto* doKit = qobject_cast<TUIEdit*>(AControle))
        doKit->AplicarCores();
    else if (auto* edit = qobject_cast<QLineEdit*>(AControle))
        AplicarCampo(edit, edit->isReadOnly() ? CorCampoSomenteLeitura : CorCampo);
    else if (auto* combo = qobject_cast<QComboBox*>(AControle))
        AplicarCampo(combo, CorCampo);
    else if (qobject_cast<QAbstractScrollArea*>(AControle))
        AControle->setPalette(PaletaQt(TemaEscuroAtivo()));
}

} // namespace

QPalette PaletaDoSistema()
{
    // Before the first DefinirModoEscuroApp this returns the current application palette.
    return PaletaOriginal().value_or(QApplication::palette());
}

QPalette PaletaQt(bool AEscuro)
{
    QPalette paleta = PaletaDoSistema();
    Pintar(paleta, QPalette::Window, CorFundo, AEscuro);
    Pintar(paleta, QPalette::WindowText, CorTexto, AEscuro);
    Pintar(paleta, QPalette::Base, CorCampo, AEscuro);
    Pintar(paleta, QPalette::AlternateBase, CorCabecalho, AEscuro);
    Pintar(paleta, QPalette::Text, CorTexto, AEscuro);
    Pintar(paleta, QPalette::PlaceholderText, CorTextoTerciario, AEscuro);
    Pintar(paleta, QPalette::Button, CorBotao, AEscuro);
    Pintar(paleta, QPalette::ButtonText, CorTexto, AEscuro);
    Pintar(paleta, QPalette::Highlight, CorAcento, AEscuro);
    Pintar(paleta, QPalette::HighlightedText, CorTextoSobreAcento, AEscuro);
    Pintar(paleta, QPalette::Link, CorAcento, AEscuro);
    Pintar(paleta, QPalette::ToolTipBase, CorCartao, AEscuro);
    Pintar(paleta, QPalette::ToolTipText, CorTexto, AEscuro);
    Pintar(paleta, QPalette::Light, CorCartao, AEscuro);
    Pintar(paleta, QPalette::Midlight, CorBorda, AEscuro);
    Pintar(paleta, QPalette::Mid, CorBordaControle, AEscuro);
    Pintar(paleta, QPalette::Dark, CorTextoTerciario, AEscuro);
    // Set after the loop of All-group colours so that disabled text ends up tertiary instead of
    // the normal text colour.
    for (QPalette::ColorRole papel : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        paleta.setColor(QPalette::Disabled, papel, Cor(CorTextoTerciario, AEscuro));
    return paleta;
}

void DefinirModoEscuroApp(bool AEscuro)
{
    // The palette is captured only on the first call. A later capture would save the kit's own
    // palette as the desktop's, and PaletaQt and PaletaDoSistema would then build on it.
    if (!PaletaOriginal())
        PaletaOriginal() = QApplication::palette();
    QApplication::setPalette(PaletaQt(AEscuro));
}

void AplicarTemaForm(QWidget* AJanela)
{
    if (!AJanela)
        return;
    QPalette paleta = AJanela->palette();
    Pintar(paleta, QPalette::Window, CorFundo);
    Pintar(paleta, QPalette::WindowText, CorTexto);
    AJanela->setPalette(paleta);
    // AplicarTemaControles also passes the window itself through AplicarUm before its descendants.
    AplicarTemaControles(AJanela);
}

void AplicarTemaControles(QWidget* AControle)
{
    if (!AControle)
        return;
    AplicarUm(AControle);
    // findChildren searches recursively by default, so every descendant widget is visited, not
    // only direct children.
    for (QWidget* filho : AControle->findChildren<QWidget*>())
        AplicarUm(filho);
}
