/*
 * Exercises the profile repository against a real SQLite file in a temporary folder. The fixture
 * opens repositories on one path and reaches the connection directly, to plant raw rows, read
 * single columns and inspect query plans. The tests cover the upgrade of an older ENDERECOS table,
 * the cleaning of rows left by older writers, and saving, renaming and deleting with ASCII case
 * folding. They also cover list order by last use, name rules, read-only failures, and a good copy
 * that follows every change and brings back the profiles when the main file is damaged. Tests call
 * FRepositorio.reset() before a reopen or a file removal so no connection still holds the file.
 */
#include <gtest/gtest.h>

#include "uImpressaoQt.h"

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "storage/uPerfis.h"

namespace
{
// Six-column layout without UltimoUso and Icone, used to build files that predate those columns so
// that opening has to add them.
const char* const TabelaAntiga =
    "CREATE TABLE ENDERECOS (Descricao VARCHAR(50) NOT NULL PRIMARY KEY, EnderecoIP VARCHAR(15), "
    "Mascara VARCHAR(15), Gateway VARCHAR(15), Dns1 VARCHAR(15), Dns2 VARCHAR(15))";

// Mask, gateway and second DNS are always filled, so a test can check that Salvar drops the fields
// the chosen mode does not use.
TPerfil Perfil(const QString& ANome, TModoIP AModo, const QString& AIP, bool ADnsAutomatico,
               const QString& ADns1 = QString())
{
    TPerfil perfil;
    perfil.Nome = ANome;
    perfil.Config.Modo = AModo;
    perfil.Config.IP = AIP;
    perfil.Config.Mascara = QStringLiteral("255.255.255.0");
    perfil.Config.Gateway = QStringLiteral("192.168.0.1");
    perfil.Config.DnsAutomatico = ADnsAutomatico;
    perfil.Config.Dns1 = ADns1;
    perfil.Config.Dns2 = QStringLiteral("8.8.4.4");
    return perfil;
}

// Keeps the order Listar returned, so comparing against a QStringList also checks the sort.
QStringList Nomes(const TListaPerfis& APerfis)
{
    QStringList nomes;
    for (const TPerfil& perfil : APerfis)
        nomes << perfil.Nome;
    return nomes;
}

class RepositorioPerfis : public ::testing::Test
{
protected:
    QString Caminho() const { return FPasta.filePath(QStringLiteral("db.sdb")); }

    // The new repository is constructed before the assignment destroys the previous one, so tests
    // that must close the file first call FRepositorio.reset() themselves.
    TRepositorioPerfis& Abrir()
    {
        FRepositorio = std::make_unique<TRepositorioPerfis>(Caminho());
        return *FRepositorio;
    }

    // Inserts a row as an older version or another tool may have left it (nullopt = NULL).
    void InserirLinha(const char* ADescricao, const char* AIP, const char* AGateway,
                      const char* ADns1, std::optional<const char*> AUltimoUso,
                      std::optional<const char*> AIcone)
    {
        // The eight positional values match only the upgraded schema, so this needs Abrir to have
        // run first; mask is fixed and Dns2 is always an empty string.
        SQLite::Statement insercao(FRepositorio->Conexao(),
                                   "INSERT INTO ENDERECOS VALUES (:D, :IP, '255.0.0.0', :G, :D1, '', :U, :I)");
        insercao.bind(":D", ADescricao);
        insercao.bind(":IP", AIP);
        insercao.bind(":G", AGateway);
        insercao.bind(":D1", ADns1);
        // A parameter left unbound is NULL in SQLite, which is how nullopt yields a NULL column
        // while "" yields an empty text.
        if (AUltimoUso)
            insercao.bind(":U", *AUltimoUso);
        if (AIcone)
            insercao.bind(":I", *AIcone);
        insercao.exec();
    }

    // The column name is pasted into the SQL text, so callers pass only fixed column names.
    // SQLiteCpp's getText returns an empty string for NULL, so NULL and '' both read as empty
    // here.
    QString Coluna(const char* ANome, const char* AColuna)
    {
        SQLite::Statement consulta(FRepositorio->Conexao(),
                                   std::string("SELECT ") + AColuna + " FROM ENDERECOS WHERE Descricao = :N");
        consulta.bind(":N", ANome);
        EXPECT_TRUE(consulta.executeStep()) << ANome;
        return QString::fromUtf8(consulta.getColumn(0).getText());
    }

    // Declared before FRepositorio, so it is destroyed after it and the database is closed before
    // the folder is deleted.
    QTemporaryDir FPasta;
    std::unique_ptr<TRepositorioPerfis> FRepositorio;
};

QStringList ColunasDaTabela(SQLite::Database& AConexao)
{
    QStringList colunas;
    SQLite::Statement info(AConexao, "PRAGMA table_info(ENDERECOS)");
    while (info.executeStep())
        colunas << QString::fromUtf8(info.getColumn("name").getText());
    return colunas;
}

// The six old columns followed by the two that opening adds at the end.
const QStringList ColunasAtuais{"Descricao", "EnderecoIP", "Mascara", "Gateway", "Dns1",
                                "Dns2", "UltimoUso", "Icone"};
} // namespace

TEST_F(RepositorioPerfis, TabelaAntigaGanhaAsColunasNovasEUmaSegundaAberturaNaoMudaNada)
{
    {
        // Built in its own scope so this connection is closed before the repository opens the
        // file.
        SQLite::Database antigo(Caminho().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        antigo.exec(TabelaAntiga);
        antigo.exec("INSERT INTO ENDERECOS VALUES ('Casa', '192.168.0.10', '255.255.255.0', "
                    "'192.168.0.1', '8.8.8.8', '')");
    }
    // The second pass opens a file that is already upgraded; it must find the same eight columns
    // and the same row, with nothing added twice.
    for (int abertura = 0; abertura < 2; ++abertura)
    {
        TRepositorioPerfis& repositorio = Abrir();
        EXPECT_EQ(ColunasDaTabela(repositorio.Conexao()), ColunasAtuais);
        const TListaPerfis perfis = repositorio.Listar();
        ASSERT_EQ(perfis.size(), 1u);
        EXPECT_EQ(perfis[0].Nome, "Casa");
        EXPECT_EQ(perfis[0].Config.Modo, miManual);
        EXPECT_EQ(perfis[0].Config.Dns1, "8.8.8.8");
        EXPECT_TRUE(perfis[0].Icone.isEmpty());
        EXPECT_FALSE(perfis[0].UltimoUso.isValid());
        // An invalid last-use time is shown as never used.
        EXPECT_EQ(TextoUltimoUso(perfis[0].UltimoUso), "Ainda não usado");
        FRepositorio.reset();
    }
}

TEST_F(RepositorioPerfis, ReaberturaMantemEsquemaEPerfis)
{
    // The temporary repository from Abrir is released by the reset, so the reopen sees a file
    // written by a separate connection.
    Abrir().Salvar(Perfil("Casa", miAutomatico, "", true));
    FRepositorio.reset();
    TRepositorioPerfis& repositorio = Abrir();
    EXPECT_EQ(ColunasDaTabela(repositorio.Conexao()), ColunasAtuais);
    EXPECT_EQ(Nomes(repositorio.Listar()), QStringList{"Casa"});
}

// Simulates rows written without the repository's rules: all-zero addresses and values with
// surrounding whitespace.
TEST_F(RepositorioPerfis, LinhasAntigasComZerosListamComoAutomaticasETextosAparados)
{
    Abrir();
    InserirLinha("Antigo", "0.0.0.0", "0.0.0.0", "0.0.0.0", "", std::nullopt);
    InserirLinha(" Aparado\t", " 10.0.0.5\r\n", " 10.0.0.1 ", "", "lixo", " wifi ");

    const TListaPerfis perfis = FRepositorio->Listar();
    ASSERT_EQ(perfis.size(), 2u);
    // Both rows have no valid last use, so their relative order is not assumed and each is picked
    // by name.
    const TPerfil& antigo = perfis[0].Nome == "Antigo" ? perfis[0] : perfis[1];
    const TPerfil& aparado = perfis[0].Nome == "Antigo" ? perfis[1] : perfis[0];

    // An all-zero IP means automatic mode: the IP is kept as stored, but zero gateway and DNS read
    // back as empty and the DNS becomes automatic.
    EXPECT_EQ(antigo.Config.Modo, miAutomatico);
    EXPECT_EQ(antigo.Config.IP, "0.0.0.0");
    EXPECT_TRUE(antigo.Config.Gateway.isEmpty());
    EXPECT_TRUE(antigo.Config.Dns1.isEmpty());
    EXPECT_TRUE(antigo.Config.DnsAutomatico);
    EXPECT_TRUE(antigo.Icone.isEmpty());

    // Tab, CR/LF and spaces are trimmed from the name, IP and gateway; an empty first DNS makes
    // the DNS automatic even in manual mode.
    EXPECT_EQ(aparado.Nome, "Aparado");
    EXPECT_EQ(aparado.Config.Modo, miManual);
    EXPECT_EQ(aparado.Config.IP, "10.0.0.5");
    EXPECT_EQ(aparado.Config.Gateway, "10.0.0.1");
    EXPECT_TRUE(aparado.Config.DnsAutomatico);
    // An unreadable last use is "never", not an error; the icon key is kept as stored.
    EXPECT_FALSE(aparado.UltimoUso.isValid());
    EXPECT_EQ(aparado.Icone, " wifi ");
}

// For an automatic profile the IP, mask, gateway and both DNS columns are stored empty even though
// Perfil filled them, and a profile never used stores no time.
TEST_F(RepositorioPerfis, SalvarGuardaSoOsCamposQueOModoUsa)
{
    Abrir();
    FRepositorio->Salvar(Perfil("Auto", miAutomatico, "10.0.0.9", true, "1.1.1.1"));
    for (const char* coluna : {"EnderecoIP", "Mascara", "Gateway", "Dns1", "Dns2", "UltimoUso"})
        EXPECT_TRUE(Coluna("Auto", coluna).isEmpty()) << coluna;

    TPerfil fixo = Perfil("Fixo", miManual, "10.0.0.9", false, "1.1.1.1");
    fixo.Icone = "cabo";
    fixo.UltimoUso = QDateTime(QDate(2024, 5, 1), QTime(14, 3, 9));
    FRepositorio->Salvar(fixo);
    // Last use is stored as text with a space between date and time and whole seconds.
    EXPECT_EQ(Coluna("Fixo", "UltimoUso"), "2024-05-01 14:03:09");

    const TListaPerfis perfis = FRepositorio->Listar();
    ASSERT_EQ(perfis.size(), 2u);
    // Fixo comes first because rows with a last-use time are listed before rows never used.
    const TPerfil& lido = perfis[0];
    EXPECT_EQ(lido.Nome, "Fixo");
    EXPECT_TRUE(lido.Config.Igual(fixo.Config));
    EXPECT_EQ(lido.UltimoUso, fixo.UltimoUso);
    EXPECT_EQ(lido.Icone, "cabo");
}

// "Ação" can be found only by its exact non-ASCII letters, while "casa" matches any ASCII case. A
// trailing space makes a different name, and deleting an unknown name raises nothing.
TEST_F(RepositorioPerfis, ExisteEExcluirIgnoramCaixaAscii)
{
    Abrir();
    FRepositorio->Salvar(Perfil("casa", miAutomatico, "", true));
    FRepositorio->Salvar(Perfil("Ação", miAutomatico, "", true));
    const struct
    {
        const char* Nome;
        bool Existe;
    } casos[] = {{"casa", true}, {"CASA", true}, {"cAsA", true}, {"casa ", false}, {"cas", false},
                 {"AÇÃO", false}, {"aÇão", false}, {"ação", true}};
    for (const auto& caso : casos)
        EXPECT_EQ(FRepositorio->Existe(QString::fromUtf8(caso.Nome)), caso.Existe) << caso.Nome;

    FRepositorio->Excluir("Inexistente");
    FRepositorio->Excluir("CASA");
    EXPECT_EQ(Nomes(FRepositorio->Listar()), QStringList{"Ação"});
}

// Each case must leave a single row holding the new name, whether Anterior names the old row or is
// empty and the new name differs only in ASCII case.
TEST_F(RepositorioPerfis, RenomearETrocarCaixaDeixamUmaSoLinha)
{
    const struct
    {
        const char* Guardado;
        const char* Novo;
        const char* Anterior;
    } casos[] = {
        {"Casa", "Escritório", "Casa"}, // rename
        {"casa", "Casa", "casa"},       // rename in letter case only
        {"casa", "CASA", ""},           // replacing a profile of the same name
        {"Ção", "ção", "Ção"},          // SQLite folds ASCII letters only
    };
    for (const auto& caso : casos)
    {
        // Closing before the removal gives each case a new, empty file.
        FRepositorio.reset();
        QFile::remove(Caminho());
        Abrir();
        FRepositorio->Salvar(Perfil(QString::fromUtf8(caso.Guardado), miAutomatico, "", true));
        FRepositorio->Salvar(Perfil(QString::fromUtf8(caso.Novo), miAutomatico, "", true),
                             QString::fromUtf8(caso.Anterior));
        EXPECT_EQ(Nomes(FRepositorio->Listar()), QStringList{QString::fromUtf8(caso.Novo)}) << caso.Novo;
    }
}

// The temporary trigger exists only on this connection and makes the insert of the new name abort.
TEST_F(RepositorioPerfis, RenomeacaoQueFalhaMantemALinhaAntiga)
{
    Abrir();
    FRepositorio->Salvar(Perfil("Casa", miAutomatico, "", true));
    FRepositorio->Conexao().exec("CREATE TEMP TRIGGER recusar BEFORE INSERT ON ENDERECOS "
                                 "WHEN NEW.Descricao = 'Escritório' BEGIN SELECT RAISE(ABORT, 'recusado'); END");
    // The rename runs as one unit: the failed insert must propagate as SQLite::Exception and leave
    // the old row in place.
    EXPECT_THROW(FRepositorio->Salvar(Perfil("Escritório", miAutomatico, "", true), "Casa"), SQLite::Exception);
    EXPECT_EQ(Nomes(FRepositorio->Listar()), QStringList{"Casa"});
}

// Rows are inserted in mixed order so the result comes from the sort, not from insertion order.
// Times come newest first, then empty texts in binary order (uppercase before lowercase: B, a, b),
// then NULL last.
TEST_F(RepositorioPerfis, ListarUsadosPrimeiroDepoisVaziosDepoisNulos)
{
    Abrir();
    InserirLinha("nulo", "", "", "", std::nullopt, std::nullopt);
    InserirLinha("b-vazio", "", "", "", "", "");
    InserirLinha("Antigo", "", "", "", "2024-01-02 08:00:00", "");
    InserirLinha("a-vazio", "", "", "", "", "");
    InserirLinha("Recente", "", "", "", "2024-06-01 07:30:00", "");
    InserirLinha("B-vazio", "", "", "", "", "");
    EXPECT_EQ(Nomes(FRepositorio->Listar()),
              (QStringList{"Recente", "Antigo", "B-vazio", "a-vazio", "b-vazio", "nulo"}));
}

// Marking an unknown name changes nothing, and two never-used rows stay in name order.
TEST_F(RepositorioPerfis, MarcarUsoPoeOPerfilNaFrente)
{
    Abrir();
    FRepositorio->Salvar(Perfil("Alfa", miAutomatico, "", true));
    FRepositorio->Salvar(Perfil("Beta", miAutomatico, "", true));
    FRepositorio->MarcarUso("Inexistente");
    EXPECT_EQ(Nomes(FRepositorio->Listar()), (QStringList{"Alfa", "Beta"}));

    // One second earlier, because the stored time keeps whole seconds and can read back slightly
    // before currentDateTime.
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    // Matched case-insensitively, so "Beta" gets the current time and moves to the front.
    FRepositorio->MarcarUso("BETA");
    const TListaPerfis perfis = FRepositorio->Listar();
    EXPECT_EQ(Nomes(perfis), (QStringList{"Beta", "Alfa"}));
    EXPECT_GE(perfis[0].UltimoUso, antes);
    EXPECT_FALSE(perfis[1].UltimoUso.isValid());
}

// Days are counted between calendar dates, not 24-hour spans. With now at 00:01, a use two minutes
// earlier is "yesterday", and a use at 00:00 of the same date is "today" with its HH:mm. A use a
// year earlier across a leap day counts 366. A use in the future counts by the size of the
// difference: one date ahead is "yesterday", two dates ahead is "2 days".
TEST(TextoUltimoUso, ContaDiasDeCalendario)
{
    const QDateTime agora(QDate(2024, 5, 10), QTime(0, 1));
    const struct
    {
        QDateTime Uso;
        const char* Texto;
    } casos[] = {
        {QDateTime(), "Ainda não usado"},
        {QDateTime(QDate(2024, 5, 10), QTime(9, 5)), "Aplicado hoje às 09:05"},
        {QDateTime(QDate(2024, 5, 10), QTime(0, 0)), "Aplicado hoje às 00:00"},
        {QDateTime(QDate(2024, 5, 9), QTime(23, 59)), "Usado ontem"},
        {QDateTime(QDate(2024, 5, 7), QTime(12, 0)), "Usado há 3 dias"},
        {QDateTime(QDate(2023, 5, 10), QTime(12, 0)), "Usado há 366 dias"},
        {QDateTime(QDate(2024, 5, 11), QTime(23, 0)), "Usado ontem"},
        {QDateTime(QDate(2024, 5, 12), QTime(1, 0)), "Usado há 2 dias"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(TextoUltimoUso(caso.Uso, agora), QString::fromUtf8(caso.Texto)) << caso.Texto;
}

// The trimmed name is what gets stored, so saving " Casa\t" and then "Casa" leaves one row.
TEST_F(RepositorioPerfis, SalvarGuardaONomeAparadoESoDentroDasRegras)
{
    Abrir();
    FRepositorio->Salvar(Perfil(" Casa\t", miAutomatico, "", true));
    FRepositorio->Salvar(Perfil("Casa", miAutomatico, "", true));
    EXPECT_EQ(Nomes(FRepositorio->Listar()), QStringList{"Casa"});
    EXPECT_EQ(Coluna("Casa", "Descricao"), "Casa");

    // Each rejected name is tried as a rename of "Casa". The error must be a std::runtime_error
    // with the exact message, and the list must still hold only "Casa".
    const struct
    {
        QString Nome;
        const char* Erro;
    } recusados[] = {
        {"   ", "Dê um nome ao perfil."},
        {QString(51, 'x'), "O nome do perfil pode ter no máximo 50 caracteres."},
        {QString::fromUtf16(u"Ca\u202Esa"), "O nome do perfil não pode ter quebras de linha, caracteres de controle nem "
                                            "marcas que invertem a direção do texto."},
        {QString::fromUtf8("Ca\0sa", 5), "O nome do perfil não pode ter quebras de linha, caracteres de controle nem marcas "
                               "que invertem a direção do texto."},
    };
    for (const auto& caso : recusados)
    {
        try
        {
            FRepositorio->Salvar(Perfil(caso.Nome, miAutomatico, "", true), "Casa");
            ADD_FAILURE() << caso.Nome.toStdString();
        }
        catch (const std::runtime_error& erro)
        {
            EXPECT_EQ(QString::fromUtf8(erro.what()), QString::fromUtf8(caso.Erro));
        }
        EXPECT_EQ(Nomes(FRepositorio->Listar()), QStringList{"Casa"}) << caso.Nome.toStdString();
    }
}

// The NUL is bound with an explicit length, so it reaches the column without Salvar's checks.
TEST_F(RepositorioPerfis, NomeGuardadoComNulListaInteiroEPodeSerExcluido)
{
    Abrir();
    SQLite::Statement insercao(FRepositorio->Conexao(), "INSERT INTO ENDERECOS (Descricao) VALUES (:D)");
    insercao.bind(":D", std::string("Ca\0sa", 5));
    insercao.exec();
    const TListaPerfis perfis = FRepositorio->Listar();
    ASSERT_EQ(perfis.size(), 1u);
    // Listar must read past the NUL, and Excluir must match the full five-character name.
    EXPECT_EQ(perfis[0].Nome, QString::fromUtf8("Ca\0sa", 5));
    FRepositorio->Excluir(perfis[0].Nome);
    EXPECT_TRUE(FRepositorio->Listar().empty());
}

// In a file written before the repository, names with surrounding blanks are trimmed on opening. "
// casa " then clashes case-insensitively with "Casa" and becomes "casa (2)", and the tab after
// "Escritório" is dropped. The sort removes any dependence on list order.
TEST_F(RepositorioPerfis, BancoAntigoComNomesComBrancosAbreComNomesAparadosSemPerderNenhum)
{
    {
        SQLite::Database antigo(Caminho().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        antigo.exec(TabelaAntiga);
        antigo.exec("INSERT INTO ENDERECOS (Descricao, EnderecoIP) VALUES ('Casa', '10.0.0.1'), (' casa ', '10.0.0.2'), "
                    "('Escritório' || char(9), '10.0.0.3'), ('Loja', '10.0.0.4')");
    }
    Abrir();
    QStringList obtidos;
    for (const TPerfil& perfil : FRepositorio->Listar())
        obtidos << perfil.Nome + '=' + perfil.Config.IP;
    obtidos.sort();
    EXPECT_EQ(obtidos, (QStringList{"Casa=10.0.0.1", "Escritório=10.0.0.3", "Loja=10.0.0.4", "casa (2)=10.0.0.2"}));
    // Deleting by each listed name proves the renamed names are the keys actually stored.
    for (const TPerfil& perfil : FRepositorio->Listar())
        FRepositorio->Excluir(perfil.Nome);
    EXPECT_TRUE(FRepositorio->Listar().empty());
}

// Opening must build the NOCASE index even when names differ only in case. The query plans of the
// three statement shapes used for lookups by name must go through it, as a plain or a covering
// index.
TEST_F(RepositorioPerfis, BuscaPeloNomeUsaOIndiceSemCaixaTambemNumBancoAntigo)
{
    {
        SQLite::Database antigo(Caminho().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        antigo.exec(TabelaAntiga);
        // Names that differ in case only, as another tool may have left them, must not stop the opening.
        antigo.exec("INSERT INTO ENDERECOS (Descricao) VALUES ('Casa'), ('CASA')");
    }
    Abrir();
    EXPECT_EQ(FRepositorio->Listar().size(), 2u);
    for (const char* consulta : {"SELECT COUNT(*) FROM ENDERECOS WHERE Descricao = 'x' COLLATE NOCASE",
                                 "DELETE FROM ENDERECOS WHERE Descricao = 'x' COLLATE NOCASE",
                                 "UPDATE ENDERECOS SET UltimoUso = '' WHERE Descricao = 'x' COLLATE NOCASE"})
    {
        SQLite::Statement plano(FRepositorio->Conexao(), std::string("EXPLAIN QUERY PLAN ") + consulta);
        QStringList passos;
        while (plano.executeStep())
            passos << QString::fromUtf8(plano.getColumn("detail").getText());
        EXPECT_TRUE(passos.join(' ').contains("USING COVERING INDEX ENDERECOS_DESCRICAO_NOCASE") ||
                    passos.join(' ').contains("USING INDEX ENDERECOS_DESCRICAO_NOCASE"))
            << consulta << ": " << passos.join(" / ").toStdString();
    }
    // A case-insensitive delete removes both "Casa" and "CASA".
    FRepositorio->Excluir("casa");
    EXPECT_TRUE(FRepositorio->Listar().empty());
}

// Each write must fail with a message that starts with the file path in native separators and says
// the change was not saved, and the row must remain.
TEST_F(RepositorioPerfis, BancoSomenteLeituraDizQualArquivoEOQueFazer)
{
    Abrir().Salvar(Perfil("Casa", miAutomatico, "", true));
    // As a read-only disk or file answers; root, which the tests may run as, ignores file modes.
    FRepositorio->Conexao().exec("PRAGMA query_only = 1");
    const std::function<void()> mudancas[] = {
        [&] { FRepositorio->Salvar(Perfil("Loja", miAutomatico, "", true)); },
        [&] { FRepositorio->Excluir("Casa"); },
        [&] { FRepositorio->MarcarUso("Casa"); },
    };
    for (const auto& mudanca : mudancas)
    {
        try
        {
            mudanca();
            ADD_FAILURE() << "gravou num banco somente para leitura";
        }
        catch (const SQLite::Exception& erro)
        {
            const QString mensagem = QString::fromUtf8(erro.what());
            EXPECT_TRUE(mensagem.startsWith("O banco de dados " + QDir::toNativeSeparators(Caminho()) +
                                            " está somente para leitura, então a mudança não foi gravada. Verifique"))
                << mensagem.toStdString();
        }
    }
    EXPECT_EQ(Nomes(FRepositorio->Listar()), QStringList{"Casa"});
}

namespace
{
// Zeroes the page that holds the profiles' rows, as a failing disk or a torn write leaves it.
void ZerarPaginaDosPerfis(const QString& ABanco)
{
    // Reads the table's root page and the page size with a read-only connection that is closed
    // before the raw write.
    qint64 pagina = 0;
    qint64 tamanho = 0;
    {
        SQLite::Database banco(ABanco.toStdString(), SQLite::OPEN_READONLY);
        pagina = banco.execAndGet("SELECT rootpage FROM sqlite_master WHERE name = 'ENDERECOS'").getInt64();
        tamanho = banco.execAndGet("PRAGMA page_size").getInt64();
    }
    QFile arquivo(ABanco);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadWrite));
    // Root page numbers start at 1, so page 2 with 4096-byte pages starts at byte 4096.
    ASSERT_TRUE(arquivo.seek((pagina - 1) * tamanho));
    ASSERT_EQ(arquivo.write(QByteArray(tamanho, '\0')), tamanho);
}

// Opens its own read-only connection, so it reads what reached the file and not the repository's
// view.
QStringList NomesNoArquivo(const QString& ABanco)
{
    SQLite::Database banco(ABanco.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement consulta(banco, "SELECT Descricao FROM ENDERECOS ORDER BY Descricao");
    QStringList nomes;
    while (consulta.executeStep())
        nomes << QString::fromUtf8(consulta.getColumn(0).getText());
    return nomes;
}
} // namespace

// The copy sits next to the database with ".copia" appended; it exists with an empty table right
// after opening and must match after every Salvar, Excluir and MarcarUso.
TEST_F(RepositorioPerfis, CopiaBoaAcompanhaCadaMudancaDosPerfis)
{
    const QString copia = CaminhoDaCopiaBoa(Caminho());
    EXPECT_EQ(copia, Caminho() + ".copia");
    Abrir();
    EXPECT_EQ(NomesNoArquivo(copia), QStringList{});
    FRepositorio->Salvar(Perfil("Casa", miAutomatico, "", true));
    FRepositorio->Salvar(Perfil("Loja", miAutomatico, "", true));
    EXPECT_EQ(NomesNoArquivo(copia), (QStringList{"Casa", "Loja"}));
    FRepositorio->Excluir("Casa");
    EXPECT_EQ(NomesNoArquivo(copia), QStringList{"Loja"});
    FRepositorio->MarcarUso("Loja");
    SQLite::Database copiado(copia.toStdString(), SQLite::OPEN_READONLY);
    EXPECT_FALSE(copiado.execAndGet("SELECT UltimoUso FROM ENDERECOS").getString().empty());
    // No temporary file may remain after the copy is written.
    EXPECT_FALSE(QFile::exists(copia + ".tmp"));
}

// With the table's page zeroed, the next open must set the file aside under a "danificado-" name,
// restore both profiles with their fields from the copy and report all three paths.
TEST_F(RepositorioPerfis, BancoDanificadoEPostoDeLadoEAUltimaCopiaBoaVolta)
{
    Abrir().Salvar(Perfil("Casa", miManual, "192.168.0.10", true));
    FRepositorio->Salvar(Perfil("Loja", miAutomatico, "", false, "1.1.1.1"));
    FRepositorio.reset();
    ZerarPaginaDosPerfis(Caminho());

    Abrir();
    const TListaPerfis perfis = FRepositorio->Listar();
    ASSERT_EQ(Nomes(perfis), (QStringList{"Casa", "Loja"}));
    EXPECT_EQ(perfis[0].Config.IP, "192.168.0.10");
    EXPECT_EQ(perfis[1].Config.Dns1, "1.1.1.1");

    const QStringList danificados = QDir(FPasta.path()).entryList({"db.sdb.danificado-*"}, QDir::Files);
    ASSERT_EQ(danificados.size(), 1);
    const QString danificado = FPasta.filePath(danificados[0]);
    EXPECT_EQ(FRepositorio->AvisoDeRecuperacao(),
              QString("O banco de dados %1 estava danificado. Ele foi guardado como %2 e os perfis foram restaurados "
                      "da última cópia boa, %3.")
                  .arg(QDir::toNativeSeparators(Caminho()), QDir::toNativeSeparators(danificado),
                       QDir::toNativeSeparators(Caminho() + ".copia")));
    // The damaged file is kept as it was, for whoever wants to look into it.
    SQLite::Database guardado(danificado.toStdString(), SQLite::OPEN_READONLY);
    EXPECT_NE(guardado.execAndGet("PRAGMA quick_check").getString(), "ok");

    // The notice belongs only to the open that recovered; a later open reports nothing.
    FRepositorio.reset();
    Abrir();
    EXPECT_TRUE(FRepositorio->AvisoDeRecuperacao().isEmpty());
    EXPECT_EQ(Nomes(FRepositorio->Listar()), (QStringList{"Casa", "Loja"}));
}

// Without a copy, the damaged file is still set aside, the profiles start empty and the notice
// says so. The next save writes a fresh copy.
TEST_F(RepositorioPerfis, SemCopiaBoaOBancoDanificadoDaLugarAUmVazioEAvisa)
{
    Abrir().Salvar(Perfil("Casa", miAutomatico, "", true));
    FRepositorio.reset();
    ASSERT_TRUE(QFile::remove(CaminhoDaCopiaBoa(Caminho())));
    ZerarPaginaDosPerfis(Caminho());

    Abrir();
    EXPECT_TRUE(FRepositorio->Listar().empty());
    const QStringList danificados = QDir(FPasta.path()).entryList({"db.sdb.danificado-*"}, QDir::Files);
    ASSERT_EQ(danificados.size(), 1);
    EXPECT_EQ(FRepositorio->AvisoDeRecuperacao(),
              QString("O banco de dados %1 estava danificado. Ele foi guardado como %2; não havia cópia boa para "
                      "restaurar, então os perfis começam vazios.")
                  .arg(QDir::toNativeSeparators(Caminho()), QDir::toNativeSeparators(FPasta.filePath(danificados[0]))));
    FRepositorio->Salvar(Perfil("Loja", miAutomatico, "", true));
    EXPECT_EQ(NomesNoArquivo(CaminhoDaCopiaBoa(Caminho())), QStringList{"Loja"});
}
