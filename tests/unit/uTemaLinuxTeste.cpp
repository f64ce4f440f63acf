/*
 * Tests for working out whether the Linux desktop uses a dark theme. DecidirTemaEscuro reads five
 * signals in turn: the portal scheme, GNOME's colour scheme, the GTK theme name, GTK_THEME and the
 * text of kdeglobals. The first signal that gives an answer decides. EsquemaDoPortal unwraps the
 * portal's reply. TFonteTemaLinux is then run against the real environment, redirected to
 * temporary folders, with a palette callback as the last fallback.
 */
#include <gtest/gtest.h>

#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/linux/uTemaLinux.h"

namespace
{

// In the portal field, 1 means dark, 2 means light and 0 passes the decision on. A GTK theme name
// counts only when it marks a dark theme. KDE is judged by the [Colors:Window] BackgroundNormal
// colour, with spaces allowed around "=", or by a dark scheme name. Another group or a colour that
// cannot be parsed gives no answer.
TEST(TemaLinux, APrimeiraFonteQueSabeDecide)
{
    const QString kdeEscuro = QStringLiteral("[General]\nColorScheme=Breeze\n\n[Colors:Window]\nBackgroundNormal=49,54,59\n");
    const QString kdeClaro = QStringLiteral("[Colors:Window]\nBackgroundNormal = 239,240,241\n");
    struct TCaso
    {
        const char* Nome;
        TSinaisTema Sinais;
        std::optional<bool> Esperado;
    };
    const TCaso casos[] = {
        {"portal dark wins over GNOME", {1u, "'prefer-light'\n", {}, {}, {}}, true},
        {"portal light wins over GTK_THEME", {2u, {}, {}, "Adwaita:dark", kdeEscuro}, false},
        {"portal without preference passes on", {0u, "'prefer-dark'\n", {}, {}, {}}, true},
        {"GNOME light wins over GTK_THEME", {{}, "'prefer-light'\n", {}, "Adwaita:dark", {}}, false},
        {"dark GTK theme name", {{}, "'default'\n", "'Adwaita-dark'\n", {}, {}}, true},
        {"light GTK theme name says nothing", {{}, "'default'\n", "'Adwaita'\n", {}, kdeClaro}, false},
        {"GTK_THEME variant", {{}, {}, "'Adwaita'\n", "Adwaita:dark", {}}, true},
        {"KDE window colour", {{}, "'default'\n", "'Breeze'\n", {}, kdeEscuro}, true},
        {"KDE dark scheme name", {{}, {}, {}, {}, "[General]\nColorScheme=BreezeDark\n"}, true},
        {"KDE colour of another group", {{}, {}, {}, {}, "[Colors:View]\nBackgroundNormal=20,20,20\n"}, std::nullopt},
        {"KDE damaged colour", {{}, {}, {}, {}, "[Colors:Window]\nBackgroundNormal=a,b\n"}, std::nullopt},
        {"nothing known", {}, std::nullopt},
    };
    for (const TCaso& caso : casos)
        EXPECT_EQ(DecidirTemaEscuro(caso.Sinais), caso.Esperado) << caso.Nome;
}

TEST(TemaLinux, EsquemaDoPortalDesembrulhaVariantes)
{
    // 1 and 2 are accepted, 7 and any non-number are refused, and the value is unwrapped through
    // two layers of QDBusVariant.
    EXPECT_EQ(EsquemaDoPortal(QVariant(1u)), 1u);
    const QVariant duplo = QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(2u)))));
    EXPECT_EQ(EsquemaDoPortal(duplo), 2u);
    EXPECT_EQ(EsquemaDoPortal(QVariant(7u)), std::nullopt);
    EXPECT_EQ(EsquemaDoPortal(QVariant(QStringLiteral("dark"))), std::nullopt);
    EXPECT_EQ(EsquemaDoPortal(QVariant()), std::nullopt);
}

// No session bus, GNOME's settings at their defaults, no GTK_THEME: the desktop's own files
// or the palette decide.
TEST(TemaLinux, SemBarramentoCaiParaOsArquivosEAPaleta)
{
    QTemporaryDir vazio;
    QTemporaryDir configuracao;
    ASSERT_TRUE(vazio.isValid() && configuracao.isValid());
    // The bus address points at a socket that does not exist inside an empty folder, so no session
    // bus can be reached.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + vazio.filePath(QStringLiteral("sem-barramento")).toUtf8());
    // The memory backend leaves GNOME's settings at their defaults.
    qputenv("GSETTINGS_BACKEND", "memory");
    qputenv("XDG_CONFIG_HOME", configuracao.path().toUtf8());
    qunsetenv("GTK_THEME");

    bool paletaEscura = true;
    // The palette callback is read on every call, so changing paletaEscura flips the result.
    TFonteTemaLinux fonte([&] { return paletaEscura; });
    EXPECT_TRUE(fonte.SistemaUsaTemaEscuro());
    paletaEscura = false;
    EXPECT_FALSE(fonte.SistemaUsaTemaEscuro());

    QFile kde(configuracao.filePath(QStringLiteral("kdeglobals")));
    ASSERT_TRUE(kde.open(QIODevice::WriteOnly));
    kde.write("[Colors:Window]\nBackgroundNormal=35,38,41\n");
    kde.close();
    // A dark window colour in kdeglobals now decides, even though the palette is light.
    EXPECT_TRUE(fonte.SistemaUsaTemaEscuro());
}

// Without the portal, GNOME's own colour scheme (read from its settings store) wins over a
// light palette.
TEST(TemaLinux, EsquemaDoGnomeDecideSemPortal)
{
    QTemporaryDir vazio;
    QTemporaryDir configuracao;
    ASSERT_TRUE(vazio.isValid() && configuracao.isValid());
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + vazio.filePath(QStringLiteral("sem-barramento")).toUtf8());
    qputenv("XDG_CONFIG_HOME", configuracao.path().toUtf8());
    qunsetenv("GTK_THEME");
    // GIO's key-file store, in the place it reads from: XDG_CONFIG_HOME/glib-2.0/settings.
    ASSERT_TRUE(QDir(configuracao.path()).mkpath(QStringLiteral("glib-2.0/settings")));
    QFile arquivo(configuracao.filePath(QStringLiteral("glib-2.0/settings/keyfile")));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write("[org/gnome/desktop/interface]\ncolor-scheme='prefer-dark'\n");
    arquivo.close();
    // GSETTINGS_BACKEND is set only after the key file has been written.
    qputenv("GSETTINGS_BACKEND", "keyfile");

    TFonteTemaLinux fonte([] { return false; });
    EXPECT_TRUE(fonte.SistemaUsaTemaEscuro());
}

} // namespace
