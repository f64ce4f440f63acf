#pragma once

/// @brief Where the system's light or dark preference comes from.
/// The kit asks it when the theme setting says "follow the system". It is plain C++ so
/// that the platform layer can implement it (desktop portal, gsettings, KDE) without
/// widgets.
class IFonteTema
{
public:
    virtual ~IFonteTema() = default;
    /// True when the system asks applications for a dark appearance.
    virtual bool SistemaUsaTemaEscuro() const = 0;
};
