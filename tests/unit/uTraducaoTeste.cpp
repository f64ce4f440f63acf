/*
 * Tests for translation. TLexico holds the program's Portuguese design texts and an optional
 * current text for each one, loaded from a .lng file. IniciarTextos installs a lexicon for the
 * whole process, and Traduzir, Textos() and TraduzirDoSistema then answer through it; nullptr
 * brings back the design texts. The fixture resets this after each test. Further tests cover the
 * .lng format, the program's own lexicon and Preencher.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include "base/uTraducao.h"
#include "storage/uDnsList.h"

namespace
{

// TALVANE_FONTES is the source tree's path, given at build time.
const QString Ingles = QStringLiteral(TALVANE_FONTES "/tests/dados/ingles.lng");

// Seven design texts, with "Aplicar" at both index 2 and index 4, so that lookup by text meets a
// duplicate.
QStringList Projeto()
{
    return {QStringLiteral("Sim"),     QStringLiteral("Não"),
            QStringLiteral("Aplicar"), QStringLiteral("Fechar"),
            QStringLiteral("Aplicar"), QStringLiteral("Linha\ncom quebra"),
            QStringLiteral("Ajuda")};
}

std::shared_ptr<TLexico> LexicoEmIngles()
{
    auto Lexico = std::make_shared<TLexico>(Projeto());
    const QString Erro = Lexico->CarregarIdioma(Ingles);
    EXPECT_TRUE(Erro.isEmpty()) << Erro.toStdString();
    return Lexico;
}

class Traducao : public ::testing::Test
{
protected:
    // Uninstalling after each test stops one test's lexicon from leaking into the next.
    void TearDown() override { IniciarTextos(nullptr); }
};

} // namespace

// Runs first: nothing has been installed yet in this process.
TEST_F(Traducao, AntesDeIniciarTudoVoltaIgual)
{
    EXPECT_EQ(Traduzir(QStringLiteral("Sim")), QStringLiteral("Sim"));
    EXPECT_EQ(Textos().Sim, QStringLiteral("Sim"));
    EXPECT_EQ(Textos().DesejaFechar, QStringLiteral("Deseja fechar o aplicativo?"));
}

TEST_F(Traducao, ProcuraAPrimeiraEntradaIgual)
{
    IniciarTextos(LexicoEmIngles());
    const struct
    {
        const char* Texto;
        const char* Esperado;
    } casos[] = {
        {"Sim", "Yes"},
        {"Aplicar", "Apply"}, // the first of two equal entries wins
        {"Linha\ncom quebra", "Line\nwith a break"},
        {"Ajuda", "Ajuda"},        // empty translation keeps the design text
        {"sim", "sim"},            // letter case matters
        {"Sim ", "Sim "},          // so does every other character
        {"Fora do léxico", "Fora do léxico"},
        {"", ""},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(Traduzir(QString::fromUtf8(caso.Texto)), QString::fromUtf8(caso.Esperado)) << caso.Texto;
}

TEST_F(Traducao, IniciarTextosTraduzOsTextosNomeados)
{
    IniciarTextos(LexicoEmIngles());
    EXPECT_EQ(Textos().Sim, QStringLiteral("Yes"));
    EXPECT_EQ(Textos().Nao, QStringLiteral("No"));
    EXPECT_EQ(Textos().Fechar, QStringLiteral("Close"));
    EXPECT_EQ(Textos().Ajuda, QStringLiteral("Ajuda"));
    EXPECT_EQ(Textos().DesejaFechar, QStringLiteral("Deseja fechar o aplicativo?"));

    IniciarTextos(std::make_shared<TLexico>(Projeto()));
    EXPECT_EQ(Traduzir(QStringLiteral("Sim")), QStringLiteral("Sim"));
    EXPECT_EQ(Textos().Sim, QStringLiteral("Sim"));
}

TEST(TLexico, CarregaOIdioma)
{
    TLexico Lexico(Projeto());
    EXPECT_EQ(Lexico.NomeDoIdioma(), QString());
    ASSERT_EQ(Lexico.CarregarIdioma(Ingles), QString());
    EXPECT_EQ(Lexico.NomeDoIdioma(), QStringLiteral("English (test)"));
    // The count includes the duplicate entry.
    EXPECT_EQ(Lexico.Quantidade(), 7);
    EXPECT_EQ(Lexico.TextoDeProjeto(4), QStringLiteral("Aplicar"));
    EXPECT_EQ(Lexico.TextoAtual(4), QStringLiteral("Apply again"));
    EXPECT_EQ(Lexico.TextoAtual(6), QStringLiteral("Ajuda"));

    // UsarPortugues drops the loaded language: current texts go back to the design texts and the
    // language name becomes empty.
    Lexico.UsarPortugues();
    EXPECT_EQ(Lexico.TextoAtual(0), QStringLiteral("Sim"));
    EXPECT_EQ(Lexico.NomeDoIdioma(), QString());
}

// Each case loads English first, so a refused file can be seen keeping "Yes". Keys count from 1:
// "1=Sí" sets index 0. The signature must be exactly LANGUAGE_FILE, NAME must be non-empty, every
// key must be a non-negative number, and the bytes must be valid UTF-8. A leading BOM, CRLF line
// ends, a missing final newline and an oversized key are all accepted.
TEST(TLexico, ArquivosDeIdioma)
{
    const struct
    {
        const char* Nome;
        QByteArray Conteudo;
        bool Aceito;
    } casos[] = {
        {"crlf", "LANGUAGE_FILE\r\nNAME=Español\r\n1=Sí\r\n", true},
        {"bom", "\xEF\xBB\xBFLANGUAGE_FILE\nNAME=Español\n1=Sí\n", true},
        {"sem fim de linha", "LANGUAGE_FILE\nNAME=Español\n1=Sí", true},
        {"numero enorme", "LANGUAGE_FILE\nNAME=Español\n1=Sí\n99999999999999999999999=x\n", true},
        {"vazio", "", false},
        {"so assinatura", "LANGUAGE_FILE\n", false},
        {"assinatura errada", "LANGUAGE FILE\nNAME=Español\n1=Sí\n", false},
        {"assinatura em minusculas", "language_file\nNAME=Español\n1=Sí\n", false},
        {"sem nome", "LANGUAGE_FILE\n1=Sí\n", false},
        {"nome vazio", "LANGUAGE_FILE\nNAME=\n1=Sí\n", false},
        {"chave nao numerica", "LANGUAGE_FILE\nNAME=Español\n1=Sí\nSim=Sí\n", false},
        {"chave negativa", "LANGUAGE_FILE\nNAME=Español\n-1=Sí\n", false},
        {"sem igual", "LANGUAGE_FILE\nNAME=Español\n1 Sí\n", false},
        {"utf8 invalido", "LANGUAGE_FILE\nNAME=Espa\xF1ol\n1=S\xED\n", false},
    };
    QTemporaryDir Pasta;
    for (const auto& caso : casos)
    {
        const QString Caminho = Pasta.filePath(QString::fromUtf8(caso.Nome) + QStringLiteral(".lng"));
        QFile Arquivo(Caminho);
        ASSERT_TRUE(Arquivo.open(QIODevice::WriteOnly));
        Arquivo.write(caso.Conteudo);
        Arquivo.close();

        TLexico Lexico(Projeto());
        ASSERT_EQ(Lexico.CarregarIdioma(Ingles), QString());
        const QString Erro = Lexico.CarregarIdioma(Caminho);
        EXPECT_EQ(Erro.isEmpty(), caso.Aceito) << caso.Nome << ": " << Erro.toStdString();
        // A refused file leaves the language that was in use.
        EXPECT_EQ(Lexico.TextoAtual(0), caso.Aceito ? QStringLiteral("Sí") : QStringLiteral("Yes")) << caso.Nome;
        EXPECT_EQ(Lexico.NomeDoIdioma(), caso.Aceito ? QStringLiteral("Español") : QStringLiteral("English (test)"))
            << caso.Nome;
        if (!caso.Aceito)
        {
            // The refusal message names the file's path.
            EXPECT_TRUE(Erro.contains(Caminho)) << caso.Nome;
        }
    }
}

TEST(TLexico, ArquivoAusenteDizQualEOMotivo)
{
    TLexico Lexico(Projeto());
    const QString Caminho = QStringLiteral("/nao/existe/ingles.lng");
    // The message for a file that cannot be read ends with the path, and the Portuguese texts stay
    // in use.
    EXPECT_EQ(Lexico.CarregarIdioma(Caminho),
              QStringLiteral("Não foi possível ler o arquivo de idioma /nao/existe/ingles.lng."));
    EXPECT_EQ(Lexico.TextoAtual(0), QStringLiteral("Sim"));
}

// In the program's own lexicon, every design text is non-blank and appears once, and with no
// language loaded each current text equals its design text.
TEST(TLexico, DoProgramaTemCadaTextoUmaVez)
{
    const TLexico Lexico = TLexico::DoPrograma();
    ASSERT_GT(Lexico.Quantidade(), 0);
    QSet<QString> Vistos;
    for (int I = 0; I < Lexico.Quantidade(); ++I)
    {
        const QString Texto = Lexico.TextoDeProjeto(I);
        EXPECT_FALSE(Texto.trimmed().isEmpty()) << "entry " << I + 1;
        EXPECT_FALSE(Vistos.contains(Texto)) << "entry " << I + 1 << " repeats " << Texto.toStdString();
        Vistos.insert(Texto);
        EXPECT_EQ(Lexico.TextoAtual(I), Texto);
    }
}

// With no lexicon installed, Textos() returns the design texts, so each named text must be an
// entry. So must every DNS catalogue description and tag.
TEST(TLexico, DoProgramaTemOsTextosNomeadosEOsDoCatalogoDns)
{
    const auto Lexico = std::make_shared<TLexico>(TLexico::DoPrograma());
    QSet<QString> Entradas;
    for (int I = 0; I < Lexico->Quantidade(); ++I)
        Entradas.insert(Lexico->TextoDeProjeto(I));

    IniciarTextos(nullptr);
    const TTextos T = Textos();
    for (const QString& Nomeado :
         {T.Titulo, T.Sim, T.Nao, T.DesejaFechar, T.SelecionePlaca, T.ErroAoAtualizarIP, T.SemConexao,
          T.AtalhoCriado, T.Ajuda, T.Versao, T.OQueEEnderecoIP, T.AcessarPolitica, T.Fechar, T.Creditos,
          T.EnderecoDoArtigo})
        EXPECT_TRUE(Entradas.contains(Nomeado)) << Nomeado.toStdString();

    const TDnsList Catalogo;
    for (const TDns& Dns : Catalogo.List())
    {
        EXPECT_TRUE(Entradas.contains(Dns.Description)) << Dns.Description.toStdString();
        for (const QString& Etiqueta : Dns.Tags)
            EXPECT_TRUE(Entradas.contains(Etiqueta)) << Etiqueta.toStdString();
    }
}

// TraduzirDoSistema picks the Windows text or the other one according to the build platform, then
// translates it through the installed lexicon.
TEST_F(Traducao, TraduzirDoSistemaDaOTextoDestaConstrucaoNoIdiomaAtual)
{
    auto Lexico = std::make_shared<TLexico>(TLexico::DoPrograma());
    const QString Erro = Lexico->CarregarIdioma(QStringLiteral(TALVANE_FONTES "/LANGS/en.lng"));
    ASSERT_TRUE(Erro.isEmpty()) << Erro.toStdString();
    const QString Linux = QStringLiteral("Seguir o sistema");
    const QString Windows = QStringLiteral("Seguir o Windows");
#ifdef Q_OS_WIN
    const QString EmPortugues = Windows;
    const QString EmIngles = QStringLiteral("Match Windows");
#else
    const QString EmPortugues = Linux;
    const QString EmIngles = QStringLiteral("Match the system");
#endif
    IniciarTextos(Lexico);
    EXPECT_EQ(TraduzirDoSistema(Linux, Windows), EmIngles);
    IniciarTextos(nullptr);
    EXPECT_EQ(TraduzirDoSistema(Linux, Windows), EmPortugues);
}

// %s and %d are filled in the order given, and %% becomes %. A marker with no value left stays as
// it is. An inserted value is not scanned again, so "100%s" stays intact. A lone % at the end is
// kept.
TEST(Preencher, PreencheNaOrdem)
{
    const struct
    {
        const char* Modelo;
        QStringList Valores;
        const char* Esperado;
    } casos[] = {
        {"Versão: %s", {"1.2.3"}, "Versão: 1.2.3"},
        {"A placa %s agora usa o IP %s.", {"eth0", "10.0.0.2"}, "A placa eth0 agora usa o IP 10.0.0.2."},
        {"Usado há %d dias", {"3"}, "Usado há 3 dias"},
        {"Pacotes perdidos %d%%", {"50"}, "Pacotes perdidos 50%"},
        {"%s e %s", {"um"}, "um e %s"},
        {"sem marcas", {"x"}, "sem marcas"},
        {"%s", {"100%s"}, "100%s"},
        {"fim %", {}, "fim %"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(Preencher(QString::fromUtf8(caso.Modelo), caso.Valores), QString::fromUtf8(caso.Esperado))
            << caso.Modelo;
}
