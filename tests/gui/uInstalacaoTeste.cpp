#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "shell/USplash.h"
#include "shell/uInstalacao.h"
#include "uImpressaoQt.h"

// What an installed copy reports about the files it ships besides its binary: each language
// file it finds (or why one does not load), the built-in fonts and the icon's sizes.

namespace
{

const QString Ingles = QStringLiteral(TALVANE_FONTES "/LANGS/en.lng");
const QString Espanhol = QStringLiteral(TALVANE_FONTES "/LANGS/es.lng");
const QString LinhasFixas = QStringLiteral("fonte Open Sans\nfonte Material Icons\nicone 16 22 24 32 48 64 128 256\n");

void Gravar(const QString& ACaminho, const QByteArray& AConteudo)
{
    QFile arquivo(ACaminho);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(AConteudo);
}

} // namespace

TEST(VerificarInstalacao, ContaIdiomasFontesEIcone)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString primeira = pasta.filePath(QStringLiteral("primeira"));
    const QString segunda = pasta.filePath(QStringLiteral("segunda"));
    ASSERT_TRUE(QDir().mkpath(primeira) && QDir().mkpath(segunda));
    ASSERT_TRUE(QFile::copy(Ingles, primeira + QStringLiteral("/en.lng")));
    // The second folder's en.lng is hidden by the first's; its es.lng is found.
    Gravar(segunda + QStringLiteral("/en.lng"), "não é um idioma\n");
    ASSERT_TRUE(QFile::copy(Espanhol, segunda + QStringLiteral("/es.lng")));

    bool completa = false;
    EXPECT_EQ(VerificarInstalacao({primeira, segunda}, completa),
              QStringLiteral("idioma English %1/en.lng\nidioma Español %2/es.lng\n").arg(primeira, segunda) + LinhasFixas);
    EXPECT_TRUE(completa);
}

TEST(VerificarInstalacao, DizOQueFalta)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString danificado = pasta.filePath(QStringLiteral("xx.lng"));
    Gravar(danificado, "LANGUAGE_FILE\nNAME=Xx\nsem igual\n");

    const struct
    {
        QStringList Pastas;
        QString Falta;
    } casos[] = {
        {{pasta.path()}, QStringLiteral("falta idioma %1: O arquivo de idioma %1 está danificado na linha 3.\n").arg(danificado)},
        {{pasta.filePath(QStringLiteral("nenhuma")), pasta.filePath(QStringLiteral("outra"))},
         QStringLiteral("falta idioma em %1 %2\n").arg(pasta.filePath(QStringLiteral("nenhuma")), pasta.filePath(QStringLiteral("outra")))},
    };
    for (const auto& caso : casos)
    {
        bool completa = true;
        EXPECT_EQ(VerificarInstalacao(caso.Pastas, completa), LinhasFixas + caso.Falta);
        EXPECT_FALSE(completa);
    }
}

// Every rendering is built in at its own size, so no size is scaled from another.
TEST(IconeDoAplicativo, TemCadaLadoPixelAPixel)
{
    for (int lado : {16, 22, 24, 32, 48, 64, 128, 256})
    {
        const QImage imagem = IconeDoAplicativo().pixmap(QSize(lado, lado), 1.0).toImage();
        ASSERT_EQ(imagem.size(), QSize(lado, lado));
        // Transparent corners around an opaque tile.
        EXPECT_EQ(qAlpha(imagem.pixel(0, 0)), 0) << lado;
        EXPECT_EQ(qAlpha(imagem.pixel(lado / 2, lado - lado / 8)), 255) << lado;
    }
}

// Between two renderings the larger one is scaled down; none is scaled up.
TEST(IconeDoAplicativo, OutrosTamanhosEEstados)
{
    const QIcon icone = IconeDoAplicativo();
    EXPECT_EQ(icone.pixmap(QSize(20, 20), 1.0).size(), QSize(20, 20));
    EXPECT_EQ(icone.pixmap(QSize(512, 512), 1.0).size(), QSize(256, 256));
    EXPECT_EQ(icone.pixmap(QSize(40, 30), 1.0).size(), QSize(30, 30));
    const QImage normal = icone.pixmap(QSize(32, 32), 1.0, QIcon::Normal).toImage();
    const QImage desabilitado = icone.pixmap(QSize(32, 32), 1.0, QIcon::Disabled).toImage();
    EXPECT_EQ(desabilitado.size(), normal.size());
    EXPECT_NE(desabilitado, normal);
}
