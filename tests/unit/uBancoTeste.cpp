/*
 * Tests where the database file lives and how opening it fails. The PastasDoBanco fixture builds a
 * tree inside a temporary folder. Escolher calls CaminhoDoBanco with the data folder
 * dados/Talvane, a list of older copies to look for, and the program folder programa, all under
 * that tree. The other tests open TRepositorioPerfis on a file that is not a database, on a
 * missing folder, and on a database locked by a second connection. Each expects an
 * SQLite::Exception whose message starts with a fixed text naming the file.
 */
#include <gtest/gtest.h>

#include "uImpressaoQt.h"

#include <chrono>
#include <ostream>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>

#include "storage/uBanco.h"
#include "storage/uPerfis.h"

namespace
{
using namespace std::chrono_literals;

class PastasDoBanco : public ::testing::Test
{
protected:
    QString Caminho(const QString& ARelativo) const { return FPasta.filePath(ARelativo); }

    void Escrever(const QString& ARelativo, const QByteArray& AConteudo)
    {
        // Parent folders are created first, so a nested relative path can be written in one call.
        QDir().mkpath(QFileInfo(Caminho(ARelativo)).path());
        QFile arquivo(Caminho(ARelativo));
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(AConteudo);
    }

    QByteArray Ler(const QString& ARelativo) const
    {
        QFile arquivo(Caminho(ARelativo));
        // A missing file reads as an empty array, so tests can compare contents without checking
        // existence first.
        return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
    }

    QString Escolher(const QStringList& ACandidatos)
    {
        QStringList candidatos;
        for (const QString& candidato : ACandidatos)
            candidatos << Caminho(candidato);
        return CaminhoDoBanco(Caminho("dados/Talvane"), candidatos, Caminho("programa"));
    }

    QTemporaryDir FPasta;
};

// The message of the error raised when opening ABanco; empty when it opens.
QString MensagemAoAbrir(const QString& ABanco)
{
    // Building the repository opens the database. The repository is destroyed at the end of the
    // try block, so nothing stays open afterwards.
    try
    {
        TRepositorioPerfis repositorio(ABanco, 50ms);
    }
    catch (const SQLite::Exception& erro)
    {
        return QString::fromUtf8(erro.what());
    }
    return QString();
}
} // namespace

TEST_F(PastasDoBanco, CopiaAntigaEMigradaEMantida)
{
    Escrever("programa/db.sdb", "antigo");
    const QString alvo = Escolher({"programa/db.sdb"});
    // The old copy is copied, not moved, so both files end up holding antigo.
    EXPECT_EQ(alvo, Caminho("dados/Talvane/db.sdb"));
    EXPECT_EQ(Ler("dados/Talvane/db.sdb"), "antigo");
    EXPECT_EQ(Ler("programa/db.sdb"), "antigo");
}

TEST_F(PastasDoBanco, AlvoPresenteNaoETocado)
{
    Escrever("dados/Talvane/db.sdb", "atual");
    Escrever("programa/db.sdb", "antigo");
    EXPECT_EQ(Escolher({"programa/db.sdb"}), Caminho("dados/Talvane/db.sdb"));
    EXPECT_EQ(Ler("dados/Talvane/db.sdb"), "atual");
}

TEST_F(PastasDoBanco, OPrimeiroCandidatoQueExisteEOUnicoOlhado)
{
    Escrever("virtual/db.sdb", "primeiro");
    Escrever("programa/db.sdb", "segundo");
    // ausente is skipped and virtual is copied. programa is never read, even though it exists.
    Escolher({"ausente/db.sdb", "virtual/db.sdb", "programa/db.sdb"});
    EXPECT_EQ(Ler("dados/Talvane/db.sdb"), "primeiro");
}

TEST_F(PastasDoBanco, SemCandidatoNadaECriadoAlemDaPasta)
{
    EXPECT_EQ(Escolher({"programa/db.sdb"}), Caminho("dados/Talvane/db.sdb"));
    EXPECT_TRUE(QFileInfo(Caminho("dados/Talvane")).isDir());
    EXPECT_FALSE(QFile::exists(Caminho("dados/Talvane/db.sdb")));
}

TEST_F(PastasDoBanco, PastaQueNaoPodeSerCriadaUsaAPastaDoPrograma)
{
    Escrever("dados", "um arquivo onde a pasta deveria estar");
    Escrever("programa/db.sdb", "antigo");
    // Because dados is a plain file, the data folder cannot be made, so the old copy in the
    // program folder is used where it is.
    EXPECT_EQ(Escolher({"programa/db.sdb"}), Caminho("programa/db.sdb"));
    // An empty data folder with no candidates also falls back to db.sdb in the program folder.
    EXPECT_EQ(CaminhoDoBanco(QString(), {}, Caminho("programa")), Caminho("programa/db.sdb"));
}

TEST_F(PastasDoBanco, PastaDeDadosDoUsuario)
{
    // The user's data folder as the system names it: an environment variable on Linux,
    // pointed at the test's own folder here; a known folder of the user's profile on Windows.
    const QByteArray anterior = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", Caminho("xdg").toLocal8Bit());
    const QString dados = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString caminho = CaminhoDoBanco();
    // The variable is restored before the assertions, because a failing ASSERT returns from the
    // test at once.
    qputenv("XDG_DATA_HOME", anterior);
    ASSERT_FALSE(dados.isEmpty());
    EXPECT_EQ(caminho, dados + "/Talvane/db.sdb");
    EXPECT_TRUE(QFileInfo(dados + "/Talvane").isDir());
}

TEST(DataHoraDoBanco, TextoOrdenavelEIdaEVolta)
{
    const QDateTime quando(QDate(2024, 5, 1), QTime(14, 3, 9));
    // The date and time are zero-padded, year first, so text order matches time order.
    EXPECT_EQ(TextoDataHora(quando), "2024-05-01 14:03:09");
    EXPECT_EQ(LerDataHora("2024-05-01 14:03:09"), quando);
    EXPECT_TRUE(TextoDataHora(QDateTime()).isEmpty());
    // The rejected inputs are empty text, a word, month 13, a date without a time, and day-first
    // order.
    for (const char* ilegivel : {"", "ontem", "2024-13-01 00:00:00", "2024-05-01", "01/05/2024 14:03:09"})
        EXPECT_FALSE(LerDataHora(ilegivel).isValid()) << ilegivel;
}

TEST_F(PastasDoBanco, ArquivoQueNaoEBancoDaErroClaroENaoEAlterado)
{
    const QByteArray lixo = QByteArray("isto não é um banco de dados\n").repeated(200);
    Escrever("db.sdb", lixo);
    const QString mensagem = MensagemAoAbrir(Caminho("db.sdb"));
    EXPECT_TRUE(mensagem.startsWith(QString::fromUtf8("Não foi possível abrir o banco de dados ") + QDir::toNativeSeparators(Caminho("db.sdb"))))
        << mensagem.toStdString();
    EXPECT_EQ(Ler("db.sdb"), lixo);
    // Only db.sdb remains in the folder, so opening left no side file behind.
    EXPECT_EQ(QDir(FPasta.path()).entryList(QDir::Files), QStringList{"db.sdb"});
}

TEST_F(PastasDoBanco, PastaAusenteDaErroClaroENadaECriado)
{
    const QString mensagem = MensagemAoAbrir(Caminho("falta/db.sdb"));
    EXPECT_TRUE(mensagem.startsWith(QString::fromUtf8("Não foi possível abrir o banco de dados ")))
        << mensagem.toStdString();
    EXPECT_FALSE(QFile::exists(Caminho("falta")));
}

TEST_F(PastasDoBanco, BancoTrancadoFalhaLogoEContinuaIntacto)
{
    const QString banco = Caminho("db.sdb");
    {
        // The inner scope closes this connection after saving Casa, before the second connection
        // takes the lock.
        TRepositorioPerfis repositorio(banco);
        TPerfil perfil;
        perfil.Nome = "Casa";
        repositorio.Salvar(perfil);
    }
    SQLite::Database outroPrograma(banco.toStdString(), SQLite::OPEN_READWRITE);
    outroPrograma.exec("BEGIN EXCLUSIVE");
    const QString mensagem = MensagemAoAbrir(banco);
    EXPECT_TRUE(mensagem.startsWith(QString::fromUtf8("Não foi possível abrir o banco de dados ") + QDir::toNativeSeparators(banco)))
        << mensagem.toStdString();
    EXPECT_TRUE(mensagem.contains("locked")) << mensagem.toStdString();
    outroPrograma.exec("ROLLBACK");

    TRepositorioPerfis repositorio(banco, 50ms);
    outroPrograma.exec("BEGIN EXCLUSIVE");
    TPerfil novo;
    novo.Nome = "Escritório";
    EXPECT_THROW(repositorio.Salvar(novo), SQLite::Exception);
    outroPrograma.exec("ROLLBACK");

    // The failed save added no row, so only Casa is listed.
    ASSERT_EQ(repositorio.Listar().size(), 1u);
    EXPECT_EQ(repositorio.Listar().at(0).Nome, "Casa");
}
