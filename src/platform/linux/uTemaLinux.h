#pragma once

#include <functional>
#include <optional>
#include <utility>

#include <QObject>
#include <QString>

#include "base/uFonteTema.h"

class QDBusVariant;

// Whether the Linux desktop asks for a dark appearance. The sources are asked in this
// order and the first that knows decides: the desktop portal's colour scheme, GNOME's
// settings (colour scheme, then a dark GTK theme name), the GTK_THEME variable, KDE's
// colours, and last the lightness of the widget palette.

/// @brief What each source said; empty where it said nothing.
struct TSinaisTema
{
    /// org.freedesktop.appearance color-scheme: 0 no preference, 1 dark, 2 light.
    std::optional<uint> Portal;
    /// org.gnome.desktop.interface color-scheme (also accepted as gsettings prints it, quoted).
    QString EsquemaGnome;
    /// org.gnome.desktop.interface gtk-theme, alike.
    QString TemaGtkGnome;
    /// The GTK_THEME environment variable ("Adwaita:dark").
    QString VariavelGtk;
    /// The text of ~/.config/kdeglobals.
    QString KdeGlobals;
};

/// True for dark, false for light, empty when no source decides.
std::optional<bool> DecidirTemaEscuro(const TSinaisTema& ASinais);

/// The portal's color-scheme out of a Settings reply or signal, which may wrap the number
/// in one or more D-Bus variants.
std::optional<uint> EsquemaDoPortal(const QVariant& AValor);

/// @brief The theme source of the Linux desktop. It reads the portal once at creation
/// (only when the portal is already running, with a short time-out) and then follows its
/// SettingChanged signal; without a session bus it falls back silently.
class TFonteTemaLinux : public QObject, public IFonteTema
{
    Q_OBJECT

public:
    /// APaletaEscura answers when no desktop source decides (the widget palette's
    /// lightness, which only the user-interface layer can read).
    explicit TFonteTemaLinux(std::function<bool()> APaletaEscura);

    bool SistemaUsaTemaEscuro() const override;

signals:
    /// The desktop's preference changed while the program runs.
    void MudouTema();

private slots:
    void AoMudarConfiguracao(const QString& ANamespace, const QString& AChave, const QDBusVariant& AValor);

private:
    void LerPortal();

    std::function<bool()> FPaletaEscura;
    std::optional<uint> FPortal;
    /// GNOME's colour scheme and GTK theme, read once: without the portal no change of them
    /// is announced anyway.
    mutable std::optional<std::pair<QString, QString>> FGnome;
};
