#pragma once

#include <QString>
#include <QtGlobal>

// The desktop launcher of the program: a Desktop Entry file on the user's desktop on Linux, a
// shell link on Windows.

/// @brief What the launcher starts and how the desktop shows it.
struct TAtalho
{
    /// The product's name in the current language.
    QString Nome;
    QString Comentario;
    /// Absolute path of the program.
    QString Programa;
    /// Absolute path of an image, or the name of a themed icon.
    QString Icone;
};

/// The file name of the launcher; one name serves every language (a Linux desktop shows the
/// entry's Name), and a new launcher replaces the old one.
#ifdef Q_OS_WIN
inline constexpr char NomeArquivoAtalho[] = "Talvane.lnk";
#else
inline constexpr char NomeArquivoAtalho[] = "talvane.desktop";
#endif

/// AArgumento as one argument of an Exec line: quoted, "%" doubled, and escaped as a
/// Desktop Entry string.
QString ArgumentoExec(const QString& AArgumento);

/// The text of the launcher's Desktop Entry file.
QString TextoDoAtalho(const TAtalho& AAtalho);

/// Writes the launcher into APasta (executable on Linux), replacing one already there.
/// Returns an empty text on success, otherwise the reason in the current language.
QString CriarAtalho(const TAtalho& AAtalho, const QString& APasta);
