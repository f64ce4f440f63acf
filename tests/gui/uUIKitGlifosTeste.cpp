/*
 * Checks that the glyph and text fonts resolve to the bundled faces, that every project glyph maps
 * to a Material icon the glyph font really holds, and that unknown glyphs fall back to a visible
 * substitute. It also pins the glyphs returned for each state and for profile icons looked up by
 * name. FonteTemGlifo asks Qt's metrics for the glyph font whether a code point is present, and
 * several tests rely on it.
 */
#include <gtest/gtest.h>

#include <utility>

#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QRawFont>

#include "kit/uUIKitFontes.h"
#include "kit/uUIKitGlifos.h"

namespace
{

// Presence is asked of a 24-point glyph font; the answer is whether the face has the character at
// all.
bool FonteTemGlifo(char16_t AMaterial)
{
    return QFontMetrics(FonteGlifo(24)).inFont(QChar(AMaterial));
}

TEST(GlifosTeste, FontesEmpacotadasSaoAsUsadas)
{
    // The resolved family must be the name FonteGlifos reports, so the font database picked the
    // bundled face rather than substituting another.
    EXPECT_EQ(QFontInfo(FonteGlifo(16)).family(), FonteGlifos());
    // Segoe UI is not on Linux desktops: the bundled Open Sans is the one drawn.
    EXPECT_EQ(QFontInfo(FonteTexto(14)).family(), QStringLiteral("Open Sans"));
    EXPECT_TRUE(QFontInfo(FonteTexto(14, efNegrito)).bold());
    // The bundled faces themselves, not a system copy of the same families.
    const std::pair<QFont, const char*> casos[] = {
        {FonteGlifo(24), "MaterialIcons-Regular"}, {FonteTexto(14), "OpenSans-Regular"}, {FonteTexto(14, efNegrito), "OpenSans-Bold"},
        {FonteTexto(14, efItalico), "OpenSans-Italic"}, {FonteTexto(14, efNegrito | efItalico), "OpenSans-BoldItalic"}};
    for (const auto& [fonte, arquivo] : casos)
    {
        // Each face is read from the Qt resource path. The TrueType "head" table holds that face's
        // checksum and timestamps, so equal tables mean Qt drew from that exact file.
        QFile recurso(QStringLiteral(":/kit/fonts/%1.ttf").arg(QLatin1String(arquivo)));
        ASSERT_TRUE(recurso.open(QIODevice::ReadOnly)) << arquivo;
        // The pixel size given to QRawFont does not change the table bytes being compared.
        EXPECT_EQ(QRawFont::fromFont(fonte).fontTable("head"), QRawFont(recurso.readAll(), 24).fontTable("head")) << arquivo;
    }
}

TEST(GlifosTeste, CadaGlifoDoProjetoViraUmIconeQueAFonteTem)
{
    const QList<char16_t> projeto = GlifosDoProjeto();
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(projeto.isEmpty());
    for (char16_t glifo : projeto)
    {
        const char16_t material = GlifoMaterial(glifo);
        // Failures print the source code point in hex so the missing table entry is easy to find.
        EXPECT_NE(material, FalhaGlifo) << std::hex << int(glifo);
        EXPECT_TRUE(FonteTemGlifo(material)) << std::hex << int(glifo) << " -> " << int(material);
    }
    EXPECT_EQ(GlifoMaterial(0xE73E), 0xE5CA); // check
    // Two different source glyphs may share one Material icon.
    EXPECT_EQ(GlifoMaterial(0x2715), GlifoMaterial(0xE711));
}

TEST(GlifosTeste, GlifoDesconhecidoMostraUmSubstitutoVisivel)
{
    // FalhaGlifo must itself be in the font, so an unmapped glyph still draws something.
    EXPECT_FALSE(GlifoConhecido(0xE000));
    EXPECT_EQ(GlifoMaterial(0xE000), FalhaGlifo);
    EXPECT_TRUE(FonteTemGlifo(FalhaGlifo));
    // TextoGlifoMaterial converts each character on its own: 0xE000 becomes FalhaGlifo and 0xE73E
    // becomes 0xE5CA, as GlifoMaterial gives.
    EXPECT_EQ(TextoGlifoMaterial(QString(QChar(0xE000)) + QChar(0xE73E)),
              QString(QChar(FalhaGlifo)) + QChar(0xE5CA));
}

TEST(GlifosTeste, GlifosQueOProgramaUsaEstaoNaTabela)
{
    for (const TIconePerfil& icone : IconesPerfil())
        EXPECT_TRUE(GlifoConhecido(icone.Glifo)) << icone.Nome;
    // Only the ok and failure states are checked here, because they are the ones whose glyph is a
    // table entry; the others give an empty string, ASCII text or an ellipsis.
    for (bool automatico : {true, false})
        EXPECT_TRUE(GlifoConhecido(GlifoIcone({}, automatico).front().unicode()));
    for (TUIEstado estado : {ueOk, ueFalha})
        EXPECT_TRUE(GlifoConhecido(GlifoEstado(estado).front().unicode()));
}

TEST(GlifosTeste, GlifoDeCadaEstado)
{
    // None and pending have no glyph, so front() must not be called on their result.
    EXPECT_EQ(GlifoEstado(ueNenhum), QString());
    EXPECT_EQ(GlifoEstado(uePendente), QString());
    EXPECT_EQ(GlifoEstado(ueOk), QString(QChar(0xE73E)));
    EXPECT_EQ(GlifoEstado(ueAviso), QStringLiteral("!"));
    EXPECT_EQ(GlifoEstado(ueFalha), QString(QChar(0xE711)));
    EXPECT_EQ(GlifoEstado(ueExecutando), QString(QChar(0x2026)));
    EXPECT_EQ(GlifoEstado(ueInfo), QStringLiteral("i"));
}

TEST(GlifosTeste, IconesDePerfilPorNome)
{
    // The name lookup ignores ASCII case ("WIFI" is index 6, "trabalho" index 0). Unknown or empty
    // names give -1.
    EXPECT_EQ(IndiceIcone(QStringLiteral("WIFI")), 6);
    EXPECT_EQ(IndiceIcone(QStringLiteral("trabalho")), 0);
    EXPECT_EQ(IndiceIcone(QStringLiteral("praia")), -1);
    EXPECT_EQ(IndiceIcone(QString()), -1);
    // Only ASCII letters fold.
    EXPECT_EQ(IndiceIcone(QStringLiteral("ESCRITÓRIO")), -1);

    EXPECT_EQ(GlifoIcone(QStringLiteral("WiFi"), false), QString(QChar(0xE701)));
    // An empty or unknown name falls back according to the flag: 0xE895 when automatic, 0xE968
    // otherwise, which is why "praia" with true equals the empty-name case.
    EXPECT_EQ(GlifoIcone(QString(), true), QString(QChar(0xE895)));
    EXPECT_EQ(GlifoIcone(QString(), false), QString(QChar(0xE968)));
    EXPECT_EQ(GlifoIcone(QStringLiteral("praia"), true), QString(QChar(0xE895)));
}

} // namespace
