/*
 * Unit tests for TConfiguracoes, which is built on an INI path, exposes MostrarNaBandeja,
 * OcultarIPPublico, UltimoAdaptador and Tema, and writes them back with Salvar. The fixture gives
 * each test a temporary folder, and Escrever puts each hand-written content in a fresh numbered
 * file that Caminho then names, so a TConfiguracoes built right after Escrever reads exactly that
 * content. The tests cover defaults with no file, a save-and-reload round trip, overwriting
 * earlier choices with defaults, lenient reading of hand-edited lines, and a location where
 * nothing can be written.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "storage/uConfiguracoes.h"

namespace
{

class Configuracoes : public ::testing::Test
{
protected:
    // The name comes from FArquivo. Before any Escrever it is talvane0.ini, which never exists,
    // and after two writes it is talvane2.ini.
    QString Caminho() const { return FPasta.filePath(QStringLiteral("talvane%1.ini").arg(FArquivo)); }

    // Each write goes to a new file: QSettings would not notice a file rewritten within the
    // same second with the same size.
    void Escrever(const QByteArray& AConteudo)
    {
        // Incrementing before building the path makes Caminho point at the file written here, so
        // the first call writes talvane1.ini.
        ++FArquivo;
        QFile Arquivo(Caminho());
        // In a void helper, a failed ASSERT records a fatal failure but only returns from this
        // helper; the calling test goes on.
        ASSERT_TRUE(Arquivo.open(QIODevice::WriteOnly));
        // The [General] header puts the keys in the section where QSettings keeps ungrouped keys,
        // and the trailing newline ends the last line.
        Arquivo.write("[General]\n" + AConteudo + "\n");
    }

    // QTemporaryDir deletes the folder and every file in it when the fixture is destroyed, so no
    // test sees another's files.
    QTemporaryDir FPasta;
    int FArquivo = 0;
};

} // namespace

// Only reading an absent file must neither fail nor create it; the last check looks at the disk.
TEST_F(Configuracoes, PrimeiraExecucaoUsaOsPadroesSemCriarArquivo)
{
    const TConfiguracoes Config(Caminho());
    EXPECT_TRUE(Config.MostrarNaBandeja());
    EXPECT_FALSE(Config.OcultarIPPublico());
    EXPECT_EQ(Config.UltimoAdaptador(), QString());
    EXPECT_EQ(Config.Tema(), 0);
    EXPECT_FALSE(QFile::exists(Caminho()));
}

TEST_F(Configuracoes, SalvarGravaOsQuatroValores)
{
    TConfiguracoes Config(Caminho());
    Config.DefinirMostrarNaBandeja(false);
    Config.DefinirOcultarIPPublico(true);
    // A comma and a non-ASCII letter in the value check that quoting and encoding survive a write
    // and a read.
    Config.DefinirUltimoAdaptador(QStringLiteral("Conexão, Local 2"));
    Config.DefinirTema(2);
    Config.Salvar();

    const TConfiguracoes Lida(Caminho());
    EXPECT_FALSE(Lida.MostrarNaBandeja());
    EXPECT_TRUE(Lida.OcultarIPPublico());
    EXPECT_EQ(Lida.UltimoAdaptador(), QStringLiteral("Conexão, Local 2"));
    EXPECT_EQ(Lida.Tema(), 2);

    // Flags are kept as the numbers 1 and 0.
    const QSettings Arquivo(Caminho(), QSettings::IniFormat);
    // A separate QSettings reads the raw file, so this pins the on-disk form of the flags rather
    // than what TConfiguracoes reports.
    EXPECT_EQ(Arquivo.value(QStringLiteral("MostrarNaBandeja")).toString(), QStringLiteral("0"));
    EXPECT_EQ(Arquivo.value(QStringLiteral("OcultarIPPublico")).toString(), QStringLiteral("1"));
}

// Saving the default values must replace the earlier non-default ones in the file, so a later load
// cannot bring back Tema=2 or Wi-Fi.
TEST_F(Configuracoes, SalvarOsPadroesApagaEscolhasAnteriores)
{
    Escrever("MostrarNaBandeja=0\nTema=2\nUltimoAdaptador=Wi-Fi");
    TConfiguracoes Config(Caminho());
    Config.DefinirMostrarNaBandeja(true);
    Config.DefinirTema(0);
    Config.DefinirUltimoAdaptador(QString());
    Config.Salvar();

    const TConfiguracoes Lida(Caminho());
    EXPECT_TRUE(Lida.MostrarNaBandeja());
    EXPECT_EQ(Lida.Tema(), 0);
    EXPECT_EQ(Lida.UltimoAdaptador(), QString());
}

TEST_F(Configuracoes, ValoresGravadosAMao)
{
    // Each row is one line of file content; every key it leaves out must read as its default
    // (true, false, 0, empty).
    const struct
    {
        const char* Linha;
        bool MostrarNaBandeja;
        bool OcultarIPPublico;
        int Tema;
        const char* UltimoAdaptador;
    } casos[] = {
        {"Tema=2", true, false, 2, ""},
        {"Tema=7", true, false, 7, ""},
        {"Tema=-1", true, false, -1, ""},
        {"Tema=abc", true, false, 0, ""},
        {"Tema=1.5", true, false, 0, ""},
        {"Tema=true", true, false, 0, ""},
        {"Tema=99999999999", true, false, 0, ""},
        {"MostrarNaBandeja=0", false, false, 0, ""},
        {"MostrarNaBandeja=2", true, false, 0, ""},
        {"MostrarNaBandeja=sim", true, false, 0, ""},
        {"MostrarNaBandeja=false", false, false, 0, ""},
        {"MostrarNaBandeja=FALSE", false, false, 0, ""},
        {"MostrarNaBandeja=", true, false, 0, ""},
        {"OcultarIPPublico=1", true, true, 0, ""},
        {"OcultarIPPublico=-5", true, true, 0, ""},
        {"OcultarIPPublico=true", true, true, 0, ""},
        {"OcultarIPPublico=sim", true, false, 0, ""},
        {"UltimoAdaptador=Ethernet 2", true, false, 0, "Ethernet 2"},
        {"UltimoAdaptador=\"Wi-Fi, casa\"", true, false, 0, "Wi-Fi, casa"},
        {"UltimoAdaptador=Wi-Fi, casa", true, false, 0, ""},
    };
    // Each row is written to its own file, so nothing from an earlier row leaks into the next one.
    for (const auto& caso : casos)
    {
        // Worked cases from the table: 99999999999 does not fit an int and 1.5 is not an integer,
        // so Tema falls back to 0. For MostrarNaBandeja only 0, false and FALSE turn it off, while
        // 2 keeps it on. For OcultarIPPublico both -5 and true turn it on. QSettings' INI reader
        // splits an unquoted comma into a list, and for that row the expected adapter is empty.
        Escrever(caso.Linha);
        const TConfiguracoes Config(Caminho());
        // Streaming the row's text names the failing case in the test output.
        EXPECT_EQ(Config.MostrarNaBandeja(), caso.MostrarNaBandeja) << caso.Linha;
        EXPECT_EQ(Config.OcultarIPPublico(), caso.OcultarIPPublico) << caso.Linha;
        EXPECT_EQ(Config.Tema(), caso.Tema) << caso.Linha;
        EXPECT_EQ(Config.UltimoAdaptador(), QString::fromUtf8(caso.UltimoAdaptador)) << caso.Linha;
    }
}

TEST_F(Configuracoes, LocalSemEscritaNaoGravaNemFalha)
{
    // An ordinary file named arquivo is created so that arquivo/talvane.ini can never be made.
    QFile Bloqueio(FPasta.filePath(QStringLiteral("arquivo")));
    ASSERT_TRUE(Bloqueio.open(QIODevice::WriteOnly));
    Bloqueio.close();
    // A folder cannot be created under a file, whoever runs the test.
    const QString Impossivel = FPasta.filePath(QStringLiteral("arquivo/talvane.ini"));

    TConfiguracoes Config(Impossivel);
    Config.DefinirTema(2);
    // Salvar must return normally even though the file cannot be written.
    Config.Salvar();

    EXPECT_FALSE(QFile::exists(Impossivel));
    // A new load finds nothing and falls back to the default Tema 0, not the 2 set before saving.
    EXPECT_EQ(TConfiguracoes(Impossivel).Tema(), 0);
}
