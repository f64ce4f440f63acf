#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "base/uPastasIdiomas.h"
#include "base/uTraducao.h"
#include "uImpressaoQt.h"

namespace
{
const QString Ingles = QStringLiteral(TALVANE_FONTES "/LANGS/en.lng");
} // namespace

TEST(PastasDeIdiomas, DoProgramaAoPrefixoEAsPastasDeDados)
{
    const struct
    {
        const char* Programa;
        QStringList Dados;
        QStringList Esperadas;
    } casos[] = {
        // Installed under /usr: the prefix's share folder is also a system data folder.
        {"/usr/bin",
         {"/home/u/.local/share", "/usr/local/share", "/usr/share/"},
         {"/usr/bin/LANGS", "/usr/share/talvane/LANGS", "/home/u/.local/share/talvane/LANGS",
          "/usr/local/share/talvane/LANGS"}},
        // A prefix of its own, unknown to the data folders; a build tree holds its copy beside
        // the program.
        {"/opt/talvane/bin", {}, {"/opt/talvane/bin/LANGS", "/opt/talvane/share/talvane/LANGS"}},
        {"/src/build", {"/usr/share"}, {"/src/build/LANGS", "/src/share/talvane/LANGS", "/usr/share/talvane/LANGS"}},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(PastasDeIdiomas(QString::fromUtf8(caso.Programa), caso.Dados), caso.Esperadas) << caso.Programa;
}

// A relocated installation: the language files under <prefix>/share are found from the
// program's folder alone.
TEST(PastasDeIdiomas, AchaOsIdiomasDeUmPrefixoMovido)
{
    QTemporaryDir Prefixo;
    ASSERT_TRUE(Prefixo.isValid());
    ASSERT_TRUE(QDir().mkpath(Prefixo.filePath(QStringLiteral("bin"))));
    ASSERT_TRUE(QDir().mkpath(Prefixo.filePath(QStringLiteral("share/talvane/LANGS"))));
    ASSERT_TRUE(QFile::copy(Ingles, Prefixo.filePath(QStringLiteral("share/talvane/LANGS/en.lng"))));

    QString Achado;
    for (const QString& Pasta : PastasDeIdiomas(Prefixo.filePath(QStringLiteral("bin")), {}))
    {
        if (QFileInfo::exists(QDir(Pasta).filePath(QStringLiteral("en.lng"))))
        {
            Achado = QDir(Pasta).filePath(QStringLiteral("en.lng"));
            break;
        }
    }
    ASSERT_FALSE(Achado.isEmpty());
    TLexico Lexico = TLexico::DoPrograma();
    EXPECT_EQ(Lexico.CarregarIdioma(Achado), QString());
    EXPECT_EQ(Lexico.NomeDoIdioma(), QStringLiteral("English"));
}
