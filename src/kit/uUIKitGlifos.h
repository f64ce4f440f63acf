#pragma once

#include <array>

#include <QList>
#include <QString>

#include "base/uEstado.h"

// Glyphs are written as the design's icon-font code points (U+E73E is the check mark,
// and so on) and drawn with Material Icons through one table.

/// The glyph font's family name.
QString FonteGlifos();

/// The Material Icons code point for a design code point, or FalhaGlifo when the table
/// does not know it.
char16_t GlifoMaterial(char16_t ADesign);
/// Every character of a design glyph text through GlifoMaterial.
QString TextoGlifoMaterial(const QString& ADesign);
/// Whether the table knows ADesign.
bool GlifoConhecido(char16_t ADesign);
/// Every design code point of the table, in table order.
QList<char16_t> GlifosDoProjeto();

/// Shown for a design code point that the table lacks: an empty rounded square, so a
/// missing entry is seen rather than silently drawing a wrong icon.
inline constexpr char16_t FalhaGlifo = 0xE835;

/// "!", "i", "…", the check mark, the cross, or nothing.
QString GlifoEstado(TUIEstado AEstado);

/// @brief One of the icons a profile can carry.
struct TIconePerfil
{
    const char* Nome;
    char16_t Glifo;
};

/// The icons in the order of the icon picker.
const std::array<TIconePerfil, 10>& IconesPerfil();
/// Index in IconesPerfil of the first icon named ANome (ASCII letters in any case); -1.
int IndiceIcone(const QString& ANome);
/// The icon's glyph; for an empty or unknown name the sync arrows when the profile takes
/// its address from the router (AAutomatico), else the network glyph.
QString GlifoIcone(const QString& ANome, bool AAutomatico);
