#pragma once

#include <QPalette>

class QWidget;

// The standard Qt controls that remain (edit boxes, combo boxes, scroll areas, menus)
// take the kit's palette; title bars are the window manager's.

/// The palette the desktop gave the application, before the kit replaced it.
QPalette PaletaDoSistema();

/// A Qt palette made of the kit's light or dark colours.
QPalette PaletaQt(bool AEscuro);

/// Gives the whole application (menus, dialogs, standard controls) the light or the dark
/// colours of the kit.
void DefinirModoEscuroApp(bool AEscuro);

/// Themes a top-level window: its background and its standard controls.
void AplicarTemaForm(QWidget* AJanela);

/// Edit boxes (read-only ones in CorCampoSomenteLeitura), combo boxes and scroll areas
/// in AControle and below it.
void AplicarTemaControles(QWidget* AControle);
