#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include "base/uTraducao.h"
#include "uImpressaoQt.h"

// Every language file shipped in LANGS must load through the program's own loader and
// translate the whole lexicon: a missing entry would show Portuguese, a lost or reordered
// "%s" would fill a message with the wrong value, and a lost edge space would glue the
// fragments that the code joins.

namespace
{

const QString PastaDosIdiomas = QStringLiteral(TALVANE_FONTES "/LANGS");
const QString ArquivoDoLexico = QStringLiteral(TALVANE_FONTES "/src/base/lexico.txt");

std::vector<QString> ArquivosDeIdioma()
{
    std::vector<QString> Arquivos;
    const QFileInfoList Encontrados =
        QDir(PastaDosIdiomas).entryInfoList({QStringLiteral("*.lng")}, QDir::Files, QDir::Name);
    for (const QFileInfo& Arquivo : Encontrados)
        Arquivos.push_back(Arquivo.absoluteFilePath());
    return Arquivos;
}

/// The "%s", "%d" and "%%" of a template, in order, read the way Preencher reads them.
QStringList Marcadores(const QString& ATexto)
{
    QStringList Resultado;
    for (qsizetype I = 0; I + 1 < ATexto.size(); ++I)
    {
        const QChar Seguinte = ATexto.at(I + 1);
        if (ATexto.at(I) == u'%' && (Seguinte == u'%' || Seguinte == u's' || Seguinte == u'd'))
        {
            Resultado << ATexto.mid(I, 2);
            ++I;
        }
    }
    return Resultado;
}

/// The lines of a UTF-8 text file as written (escapes kept, no trailing empty line).
QStringList LinhasDoArquivo(const QString& ACaminho)
{
    QFile Arquivo(ACaminho);
    if (!Arquivo.open(QIODevice::ReadOnly))
        return {};
    QStringList Linhas = QString::fromUtf8(Arquivo.readAll()).remove(u'\r').split(u'\n');
    if (!Linhas.isEmpty() && Linhas.constLast().isEmpty())
        Linhas.removeLast();
    return Linhas;
}

/// A test name for the file: its base name with anything but letters and digits as "_".
std::string NomeDoTeste(const QString& ACaminho)
{
    static const QRegularExpression Outros(QStringLiteral("[^A-Za-z0-9]"));
    return QFileInfo(ACaminho).completeBaseName().replace(Outros, QStringLiteral("_")).toStdString();
}

class Idioma : public ::testing::TestWithParam<QString>
{
protected:
    /// The program's lexicon with this language loaded.
    TLexico Carregado() const
    {
        TLexico Lexico = TLexico::DoPrograma();
        const QString Erro = Lexico.CarregarIdioma(GetParam());
        EXPECT_TRUE(Erro.isEmpty()) << Erro.toStdString();
        return Lexico;
    }
};

} // namespace

TEST(Idiomas, HaArquivosDeIdioma)
{
    EXPECT_FALSE(ArquivosDeIdioma().empty()) << "no *.lng in " << PastaDosIdiomas.toStdString();
}

TEST_P(Idioma, CarregaPeloCarregadorDoPrograma)
{
    const TLexico Lexico = Carregado();
    EXPECT_FALSE(Lexico.NomeDoIdioma().isEmpty());
}

// The loader falls back to the design text for a missing or empty entry, so the check loads
// the file over a lexicon of empty texts: whatever stays empty was not translated.
TEST_P(Idioma, TraduzTodasAsEntradas)
{
    const int Quantidade = TLexico::DoPrograma().Quantidade();
    ASSERT_GT(Quantidade, 0);
    TLexico Vazio(QStringList(Quantidade, QString()));
    const QString Erro = Vazio.CarregarIdioma(GetParam());
    ASSERT_TRUE(Erro.isEmpty()) << Erro.toStdString();

    QStringList Faltando;
    for (int I = 0; I < Quantidade; ++I)
    {
        if (Vazio.TextoAtual(I).isEmpty())
            Faltando << QString::number(I + 1);
    }
    EXPECT_TRUE(Faltando.isEmpty()) << "entries without a translation: "
                                    << Faltando.join(QStringLiteral(", ")).toStdString();
}

TEST_P(Idioma, MantemMarcadoresEEspacosDasPontas)
{
    const TLexico Lexico = Carregado();
    for (int I = 0; I < Lexico.Quantidade(); ++I)
    {
        const QString Projeto = Lexico.TextoDeProjeto(I);
        const QString Traducao = Lexico.TextoAtual(I);
        SCOPED_TRACE(testing::Message() << "entry " << I + 1 << ": " << Traducao.toStdString());
        EXPECT_EQ(Marcadores(Traducao), Marcadores(Projeto));
        EXPECT_EQ(Traducao.startsWith(u' '), Projeto.startsWith(u' '));
        EXPECT_EQ(Traducao.endsWith(u' '), Projeto.endsWith(u' '));
    }
}

// Translators work from the comment above each entry; an entry under the wrong comment means
// its number is off and the text would show in the wrong place.
TEST_P(Idioma, CadaEntradaVemSobOComentarioDoSeuTexto)
{
    const QStringList Lexico = LinhasDoArquivo(ArquivoDoLexico);
    const QStringList Linhas = LinhasDoArquivo(GetParam());
    ASSERT_FALSE(Lexico.isEmpty());
    ASSERT_GT(Linhas.size(), 2);

    static const QRegularExpression Entrada(QStringLiteral("^(\\d+)="));
    QSet<int> Vistas;
    for (qsizetype N = 2; N < Linhas.size(); ++N)
    {
        const QRegularExpressionMatch M = Entrada.match(Linhas.at(N));
        if (!M.hasMatch())
            continue;
        const int Numero = M.captured(1).toInt();
        SCOPED_TRACE(testing::Message() << "line " << N + 1 << ", entry " << Numero);
        ASSERT_TRUE(Numero >= 1 && Numero <= Lexico.size());
        EXPECT_FALSE(Vistas.contains(Numero)) << "entry given twice";
        Vistas.insert(Numero);
        EXPECT_EQ(Linhas.at(N - 1), QStringLiteral("# ") + Lexico.at(Numero - 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Lancados, Idioma, testing::ValuesIn(ArquivosDeIdioma()),
                         [](const testing::TestParamInfo<QString>& AInfo) {
                             return NomeDoTeste(AInfo.param);
                         });
