/*
 * Tests the desktop shortcut code. ArgumentoExec quotes and escapes the executable path for the
 * Exec key, and TextoDoAtalho builds the entry text. CriarAtalho writes that text into a given
 * folder and returns an empty string on success or an error message on failure. The AtalhoArquivo
 * fixture gives each test a fresh temporary folder and a sample TAtalho, and Caminho() names the
 * shortcut file NomeArquivoAtalho inside that folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "app/uAtalho.h"
#include "uImpressaoQt.h"

namespace
{

TEST(Atalho, ArgumentoExecCitaEEscapa)
{
    // Each case pairs a path with its expected Exec value. The whole path goes inside double
    // quotes and spaces stay as they are. A % becomes %%, and a newline becomes the two characters
    // backslash and n. One backslash ends as four, because quoting escapes it once and the string
    // escape then doubles both.
    const struct
    {
        QString Caminho;
        QString Esperado;
    } casos[] = {
        {QStringLiteral("/usr/bin/talvane"), QStringLiteral(R"("/usr/bin/talvane")")},
        {QStringLiteral("/home/ana maria/bin/talvane"), QStringLiteral(R"("/home/ana maria/bin/talvane")")},
        {QStringLiteral("/opt/100%/talvane"), QStringLiteral(R"("/opt/100%%/talvane")")},
        // Quoting escapes " ` $ \ with a backslash; the string escape then doubles every backslash.
        {QStringLiteral(R"(/opt/a$b`c"d)"), QStringLiteral(R"("/opt/a\\$b\\`c\\"d")")},
        {QStringLiteral(R"(/opt/a\b)"), QStringLiteral(R"("/opt/a\\\\b")")},
        {QStringLiteral("/opt/a\nb"), QStringLiteral(R"("/opt/a\nb")")},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(ArgumentoExec(caso.Caminho), caso.Esperado) << caso.Caminho.toStdString();
}

TEST(Atalho, TextoTemUmaChavePorLinhaMesmoComQuebrasNoNome)
{
    // The name carries a newline followed by a fake Exec line. The checks below require it to stay
    // escaped on the Name line, so exactly one line starts with Exec=.
    const TAtalho atalho{QStringLiteral("Talvane\nExec=rm -rf ~"), QStringLiteral("Rede"),
                         QStringLiteral("/opt/talvane/bin/talvane"), QStringLiteral("/home/a/talvane.png")};
    const QStringList linhas = TextoDoAtalho(atalho).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(linhas.first(), QStringLiteral("[Desktop Entry]"));
    EXPECT_TRUE(linhas.contains(QStringLiteral("Type=Application")));
    EXPECT_TRUE(linhas.contains(QStringLiteral(R"(Name=Talvane\nExec=rm -rf ~)")));
    EXPECT_TRUE(linhas.contains(QStringLiteral(R"(Exec="/opt/talvane/bin/talvane")")));
    // Path is the folder that holds the executable.
    EXPECT_TRUE(linhas.contains(QStringLiteral("Path=/opt/talvane/bin")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("Icon=/home/a/talvane.png")));
    EXPECT_EQ(linhas.filter(QRegularExpression(QStringLiteral("^Exec="))).size(), 1);
}

class AtalhoArquivo : public ::testing::Test
{
protected:
    QString Caminho() const { return QDir(FPasta.path()).filePath(QLatin1String(NomeArquivoAtalho)); }

    QTemporaryDir FPasta;
    // The second field is left empty here, and the icon is a bare name rather than a file path.
    TAtalho FAtalho{QStringLiteral("Talvane"), {}, QStringLiteral("/usr/bin/talvane"), QStringLiteral("network-wired")};
};

TEST_F(AtalhoArquivo, GravaExecutavelESubstituiOAnterior)
{
    ASSERT_EQ(CriarAtalho(FAtalho, FPasta.path()), QString());
    QFile arquivo(Caminho());
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(arquivo.readAll()), TextoDoAtalho(FAtalho));
    arquivo.close();

    FAtalho.Nome = QStringLiteral("Talvane (English)");
    ASSERT_EQ(CriarAtalho(FAtalho, FPasta.path()), QString());
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(arquivo.readAll()).contains(QStringLiteral("\nName=Talvane (English)\n")));
    // QDir::Hidden also counts dot-files, so a leftover temporary or backup copy from the rewrite
    // would raise this count above one.
    EXPECT_EQ(QDir(FPasta.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(AtalhoArquivo, ExecutavelPorTodosGravavelSoPeloDono)
{
    ASSERT_EQ(CriarAtalho(FAtalho, FPasta.path()), QString());
    // Only the nine owner, group and other bits are compared. The expected value is rwxr-xr-x, so
    // group and others may run the file but not write it.
    constexpr QFile::Permissions Modos = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                         QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                                         QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(Caminho()) & Modos,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                  QFile::ReadOther | QFile::ExeOther);
}

TEST_F(AtalhoArquivo, SemPastaDaAreaDeTrabalhoExplicaENadaGrava)
{
    const QString ausente = FPasta.filePath(QStringLiteral("Área de Trabalho"));
    const QString erro = CriarAtalho(FAtalho, ausente);
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Não foi possível criar o atalho"))) << erro.toStdString();
    EXPECT_TRUE(erro.contains(QDir::toNativeSeparators(ausente)));
    EXPECT_FALSE(QFile::exists(ausente));

    // An empty folder path must fail too, and so must a plain file standing where the folder
    // should be.
    EXPECT_FALSE(CriarAtalho(FAtalho, QString()).isEmpty());
    QFile arquivoNoLugar(ausente);
    ASSERT_TRUE(arquivoNoLugar.open(QIODevice::WriteOnly));
    arquivoNoLugar.close();
    EXPECT_FALSE(CriarAtalho(FAtalho, ausente).isEmpty()) << "a file where the folder should be";
}

} // namespace
