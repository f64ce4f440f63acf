/*
 * Tests for moving network profiles between two stores through a JSON file. Each test gets a fresh
 * temporary folder holding two SQLite-backed repositories: FOrigem usually exports and FDestino
 * imports, and the results are compared as the one-line strings Descrever builds. Importar returns
 * how many elements it took, or throws std::runtime_error with a user-facing message. A refused
 * file must leave the target store exactly as it was, and imported profiles never carry a last-use
 * time.
 */
#include <gtest/gtest.h>

#include "uImpressaoQt.h"

#include <memory>
#include <ostream>
#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "storage/uPerfis.h"

namespace
{
// Every file that is readable but is not a profile export (empty, binary, wrong JSON shape,
// oversized) must raise this same message.
const QString SemPerfis = QStringLiteral("O arquivo não contém perfis do Talvane.");

// Name, mode, address, mask, gateway, DNS mode, DNS servers and icon in one line.
QString Descrever(const TPerfil& APerfil)
{
    // Fields are joined with '|', so an automatic profile with every field empty reads
    // "Nome|auto||||dns-auto|||"; the icon is the last field.
    const TConfigIP& c = APerfil.Config;
    return QStringList{APerfil.Nome, c.Modo == miAutomatico ? "auto" : "fixo", c.IP, c.Mascara, c.Gateway,
                       c.DnsAutomatico ? "dns-auto" : "dns-fixo", c.Dns1, c.Dns2, APerfil.Icone}
        .join('|');
}

QStringList Descrever(const TListaPerfis& APerfis)
{
    QStringList linhas;
    for (const TPerfil& perfil : APerfis)
        linhas << Descrever(perfil);
    return linhas;
}

// A manual profile with fixed DNS and every field filled except the secondary DNS server.
TPerfil Fixo(const QString& ANome, const QString& AIcone)
{
    TPerfil perfil;
    perfil.Nome = ANome;
    perfil.Config.Modo = miManual;
    perfil.Config.IP = "192.168.0.10";
    perfil.Config.Mascara = "255.255.255.0";
    perfil.Config.Gateway = "192.168.0.1";
    perfil.Config.DnsAutomatico = false;
    perfil.Config.Dns1 = "1.1.1.1";
    perfil.Config.Dns2 = "";
    perfil.Icone = AIcone;
    return perfil;
}

// Relies on TPerfil's defaults, which the export test shows to be automatic address, automatic DNS
// and empty fields.
TPerfil Automatico(const QString& ANome)
{
    TPerfil perfil;
    perfil.Nome = ANome;
    return perfil;
}

// FPasta is declared before the repositories, so it is built first and destroyed last: both
// databases close before the temporary folder is removed.
class ArquivoDePerfis : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FOrigem = std::make_unique<TRepositorioPerfis>(FPasta.filePath("origem.sdb"));
        FDestino = std::make_unique<TRepositorioPerfis>(FPasta.filePath("destino.sdb"));
    }

    QString Arquivo(const QString& ANome = "perfis.json") const { return FPasta.filePath(ANome); }

    // A failing ASSERT_TRUE here returns from this helper only, and the calling test carries on
    // with whatever the file already holds.
    void Gravar(const QByteArray& AConteudo, const QString& ANome = "perfis.json")
    {
        QFile arquivo(Arquivo(ANome));
        // WriteOnly truncates, so each call replaces the previous file content completely.
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(AConteudo);
    }

    QByteArray Ler(const QString& ANome = "perfis.json") const
    {
        QFile arquivo(Arquivo(ANome));
        // An unreadable or missing file yields an empty array, which never equals an expected
        // export.
        return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
    }

    // Always writes to the default file name and returns Importar's count of accepted elements.
    int ImportarTexto(const QByteArray& AConteudo)
    {
        Gravar(AConteudo);
        return FDestino->Importar(Arquivo());
    }

    // The message of the error Importar raises, or empty when it raises none.
    QString ErroAoImportar(const QString& AArquivo)
    {
        // Only std::runtime_error is caught; any other exception escapes and fails the test.
        try
        {
            FDestino->Importar(AArquivo);
        }
        catch (const std::runtime_error& erro)
        {
            return QString::fromUtf8(erro.what());
        }
        return QString();
    }

    QTemporaryDir FPasta;
    std::unique_ptr<TRepositorioPerfis> FOrigem;
    std::unique_ptr<TRepositorioPerfis> FDestino;
};
} // namespace

TEST_F(ArquivoDePerfis, ExportarLojaVaziaEImportarDeVolta)
{
    // An empty store still writes the header, an empty list and a final newline, all preceded by
    // the UTF-8 byte order mark.
    FOrigem->Exportar(Arquivo());
    EXPECT_EQ(Ler(), QByteArray("\xEF\xBB\xBF{\n  \"aplicativo\": \"Talvane\",\n  \"versao\": 1,\n  \"perfis\": []\n}\n"));
    EXPECT_EQ(FDestino->Importar(Arquivo()), 0);
    EXPECT_TRUE(FDestino->Listar().empty());
}

TEST_F(ArquivoDePerfis, ExportarEscreveChavesNaOrdemComDuasColunasEEscapes)
{
    TPerfil perfil = Fixo(QString::fromUtf8("Escritório"), "cabo");
    // The last-use time is set but the expected output has no key for it: it is never exported.
    perfil.UltimoUso = QDateTime::currentDateTime();
    FOrigem->Salvar(perfil);
    // Control characters no longer pass the name rules, but an older version stored them:
    // they are still written escaped.
    SQLite::Statement renomeacao(FOrigem->Conexao(), "UPDATE ENDERECOS SET Descricao = :N");
    renomeacao.bind(":N", "Escritório \"2\"\\\t\x01/");
    renomeacao.exec();
    FOrigem->Salvar(Automatico("Casa"));
    FOrigem->Exportar(Arquivo());

    const QByteArray esperado = "\xEF\xBB\xBF{\n"
                                "  \"aplicativo\": \"Talvane\",\n"
                                "  \"versao\": 1,\n"
                                "  \"perfis\": [\n"
                                "    {\n"
                                "      \"nome\": \"Escrit\xC3\xB3rio \\\"2\\\"\\\\\\t\\u0001/\",\n"
                                "      \"automatico\": false,\n"
                                "      \"ip\": \"192.168.0.10\",\n"
                                "      \"mascara\": \"255.255.255.0\",\n"
                                "      \"gateway\": \"192.168.0.1\",\n"
                                "      \"dnsAutomatico\": false,\n"
                                "      \"dns1\": \"1.1.1.1\",\n"
                                "      \"dns2\": \"\",\n"
                                "      \"icone\": \"cabo\"\n"
                                "    },\n"
                                "    {\n"
                                "      \"nome\": \"Casa\",\n"
                                "      \"automatico\": true,\n"
                                "      \"ip\": \"\",\n"
                                "      \"mascara\": \"\",\n"
                                "      \"gateway\": \"\",\n"
                                "      \"dnsAutomatico\": true,\n"
                                "      \"dns1\": \"\",\n"
                                "      \"dns2\": \"\",\n"
                                "      \"icone\": \"\"\n"
                                "    }\n"
                                "  ]\n"
                                "}\n";
    EXPECT_EQ(QString::fromUtf8(Ler()), QString::fromUtf8(esperado));
}

TEST_F(ArquivoDePerfis, IdaEVoltaReproduzTudoMenosOUltimoUso)
{
    TPerfil usado = Fixo("Loja", "");
    usado.UltimoUso = QDateTime::currentDateTime();
    TPerfil dnsProprio = Automatico("Café");
    dnsProprio.Config.DnsAutomatico = false;
    dnsProprio.Config.Dns1 = "9.9.9.9";
    dnsProprio.Config.Dns2 = "149.112.112.112";
    dnsProprio.Icone = "wifi";
    for (const TPerfil& perfil : {usado, dnsProprio, Fixo("Bancada", "monitor"), Automatico("Casa")})
        FOrigem->Salvar(perfil);
    // A row written straight into the table, bypassing Salvar, so the round trip also covers rows
    // that Salvar did not create; it makes the fifth profile counted below.
    FOrigem->Conexao().exec("INSERT INTO ENDERECOS VALUES ('Antigo', '0.0.0.0', '', '0.0.0.0', '', '', '', '')");

    FOrigem->Exportar(Arquivo());
    EXPECT_EQ(FDestino->Importar(Arquivo()), 5);

    const TListaPerfis importados = FDestino->Listar();
    for (const TPerfil& perfil : importados)
        EXPECT_FALSE(perfil.UltimoUso.isValid()) << perfil.Nome.toStdString();
    QStringList esperados = Descrever(FOrigem->Listar());
    QStringList obtidos = Descrever(importados);
    // Sorting both lists makes the comparison independent of the order each store lists its
    // profiles in.
    esperados.sort();
    obtidos.sort();
    // The old automatic row exported its "0.0.0.0" and stores empty address fields now.
    esperados.replaceInStrings("Antigo|auto|0.0.0.0|", "Antigo|auto||");
    EXPECT_EQ(obtidos, esperados);
}

TEST_F(ArquivoDePerfis, ImportarReconheceAMarcaDeOrdemDosBytes)
{
    // No "aplicativo" or "versao" keys: import needs only the "perfis" list, and the missing
    // fields take their defaults.
    const QString texto = QString::fromUtf8(R"({"perfis": [{"nome": "Escritório", "automatico": true}]})");
    const auto codificar = [&](QStringConverter::Encoding ACodificacao, bool AComMarca) {
        // The UTF-16 cases always carry a byte order mark; UTF-8 is tried with and without one.
        QStringEncoder codificador(ACodificacao, AComMarca ? QStringConverter::Flag::WriteBom
                                                           : QStringConverter::Flag::Default);
        return QByteArray(codificador.encode(texto));
    };
    const struct
    {
        const char* Caso;
        QByteArray Bytes;
    } casos[] = {
        {"UTF-8 com marca", codificar(QStringConverter::Utf8, true)},
        {"UTF-8 sem marca", codificar(QStringConverter::Utf8, false)},
        {"UTF-16LE", codificar(QStringConverter::Utf16LE, true)},
        {"UTF-16BE", codificar(QStringConverter::Utf16BE, true)},
    };
    for (const auto& caso : casos)
    {
        // Clears the profile so each encoding's import is checked on its own; on the first pass
        // nothing exists to delete yet.
        FDestino->Excluir(QString::fromUtf8("Escritório"));
        EXPECT_EQ(ImportarTexto(caso.Bytes), 1) << caso.Caso;
        EXPECT_EQ(Descrever(FDestino->Listar()), QStringList{QString::fromUtf8("Escritório|auto||||dns-auto|||")})
            << caso.Caso;
    }
}

TEST_F(ArquivoDePerfis, ArquivoQueNaoEDePerfisERecusadoSemMexerNaLoja)
{
    TPerfil existente = Fixo("Casa", "wifi");
    // A fixed last-use time: importing clears it, so finding it still valid after each case proves
    // the row was never rewritten.
    existente.UltimoUso = QDateTime(QDate(2024, 5, 1), QTime(8, 0));
    FDestino->Salvar(existente);
    const QStringList antes = Descrever(FDestino->Listar());

    // Ends in "}]}", so dropping three characters leaves an unclosed document, and an appended "]"
    // leaves text after a complete object.
    QByteArray exportacaoValida = R"({"perfis": [{"nome": "Casa", "automatico": true}]})";
    const struct
    {
        const char* Caso;
        QByteArray Bytes;
    } casos[] = {
        {"vazio", ""},
        {"texto", "isto não é JSON"},
        {"binário", QByteArray("\x00\x01\x02\xFF\xFE\x00", 6)},
        {"lista no topo", R"([{"nome": "Casa", "automatico": true}])"},
        {"configuração de outro programa", "[Janela]\nLargura=800\n"},
        {"outro objeto JSON", R"({"janela": {"largura": 800}})"},
        {"perfis não é lista", R"({"perfis": {"nome": "Casa"}})"},
        {"perfis é texto", R"({"perfis": "Casa"})"},
        {"perfis nulo", R"({"perfis": null})"},
        {"truncado", exportacaoValida.left(exportacaoValida.size() - 3)},
        {"lixo depois do objeto", exportacaoValida + "]"},
    };
    for (const auto& caso : casos)
    {
        Gravar(caso.Bytes);
        EXPECT_EQ(ErroAoImportar(Arquivo()), SemPerfis) << caso.Caso;
        EXPECT_EQ(Descrever(FDestino->Listar()), antes) << caso.Caso;
        // If even a partial import had replaced "Casa", its last use would have been cleared.
        EXPECT_TRUE(FDestino->Listar().at(0).UltimoUso.isValid()) << caso.Caso;
    }
}

TEST_F(ArquivoDePerfis, ArquivoEnormeERecusadoSemSerLido)
{
    QFile enorme(Arquivo("enorme.json"));
    ASSERT_TRUE(enorme.open(QIODevice::WriteOnly));
    // Valid JSON: only its size makes it unacceptable.
    enorme.write(R"({"perfis": [{"nome": "Casa", "automatico": true}]})");
    // About 17 MiB of trailing spaces puts the file over the size limit, so the limit lies at or
    // below that size.
    enorme.write(QByteArray(17 * 1024 * 1024, ' '));
    enorme.close();
    EXPECT_EQ(ErroAoImportar(enorme.fileName()), SemPerfis);
    EXPECT_TRUE(FDestino->Listar().empty());
}

TEST_F(ArquivoDePerfis, ArquivoIlegivelDizQualArquivo)
{
    const QString ausente = Arquivo("ausente.json");
    const QString pasta = FPasta.path();
    // A missing file and a folder both fail as unreadable, and the message names the path with
    // native separators, followed by a period.
    for (const QString& caminho : {ausente, pasta})
    {
        const QString mensagem = ErroAoImportar(caminho);
        EXPECT_TRUE(mensagem.startsWith(QString::fromUtf8("Não foi possível ler o arquivo ") + QDir::toNativeSeparators(caminho) + "."))
            << mensagem.toStdString();
    }
}

TEST_F(ArquivoDePerfis, ElementosSaoLidosOuPuladosPelasRegras)
{
    // Sixteen elements. Non-objects and names that are empty, non-string, null or missing are
    // skipped without refusing the file, as are entries with a bad mask or an out-of-range octet.
    // A missing "automatico" means a fixed address, and "dnsAutomatico" defaults to true, which
    // drops "Fixo"'s dns1.
    const QByteArray texto = R"({"perfis": [
        {"nome": "Só nome", "automatico": true},
        {"nome": "Fixo", "ip": "10.0.0.5", "mascara": "255.255.255.0", "dns1": "8.8.8.8"},
        {"nome": "Fixo DNS", "ip": "10.0.0.6", "mascara": "255.0.0.0", "dnsAutomatico": false,
         "dns1": "8.8.8.8", "dns2": "8.8.4.4", "gateway": "qualquer", "icone": "casa"},
        {"nome": "Tipos errados", "automatico": "sim", "dnsAutomatico": 0, "ip": 10, "icone": ["x"]},
        {"nome": "Tipos errados automático", "automatico": true, "dnsAutomatico": "não", "icone": 7},
        {"nome": "Máscara ruim", "ip": "10.0.0.5", "mascara": "255.255.255.254"},
        {"nome": "IP ruim", "ip": "10.0.0.256", "mascara": "255.255.255.0"},
        {"nome": "", "automatico": true},
        {"nome": 42, "automatico": true},
        {"nome": null, "automatico": true},
        {"automatico": true},
        "Casa", 7, null, [1, 2],
        {"nome": "  Espaços  ", "automatico": true}
    ]})";
    // Five of the sixteen elements are taken.
    EXPECT_EQ(ImportarTexto(texto), 5);
    QStringList obtidos = Descrever(FDestino->Listar());
    obtidos.sort();
    QStringList esperados{
        "Fixo|fixo|10.0.0.5|255.255.255.0||dns-auto|||",
        "Fixo DNS|fixo|10.0.0.6|255.0.0.0|qualquer|dns-fixo|8.8.8.8|8.8.4.4|casa",
        QString::fromUtf8("Só nome|auto||||dns-auto|||"),
        QString::fromUtf8("Tipos errados automático|auto||||dns-auto|||"),
        // The name is taken as written; the store reads names back trimmed.
        "Espaços|auto||||dns-auto|||",
    };
    esperados.sort();
    EXPECT_EQ(obtidos, esperados);
}

TEST_F(ArquivoDePerfis, NomesRepetidosContamDuasVezesEOUltimoFica)
{
    // Names match case-insensitively: "CASA" replaces "Casa" in the store, yet both elements count
    // towards the returned total.
    const QByteArray texto = R"({"perfis": [
        {"nome": "Casa", "automatico": true},
        {"nome": "CASA", "ip": "10.0.0.5", "mascara": "255.255.255.0"}
    ]})";
    EXPECT_EQ(ImportarTexto(texto), 2);
    EXPECT_EQ(Descrever(FDestino->Listar()), QStringList{"CASA|fixo|10.0.0.5|255.255.255.0||dns-auto|||"});
}

TEST_F(ArquivoDePerfis, ImportarSubstituiOPerfilEApagaOUltimoUso)
{
    FDestino->Salvar(Fixo("Casa", "wifi"));
    // Gives the existing profile a last-use time so the test can show that import clears it.
    FDestino->MarcarUso("Casa");
    ASSERT_TRUE(FDestino->Listar().at(0).UltimoUso.isValid());

    // The imported spelling "casa" replaces the stored "Casa", and the cleared last use reads as
    // never used.
    EXPECT_EQ(ImportarTexto(R"({"perfis": [{"nome": "casa", "automatico": true}]})"), 1);
    const TListaPerfis perfis = FDestino->Listar();
    ASSERT_EQ(perfis.size(), 1u);
    EXPECT_EQ(Descrever(perfis[0]), "casa|auto||||dns-auto|||");
    EXPECT_EQ(TextoUltimoUso(perfis[0].UltimoUso), "Ainda não usado");
}

TEST_F(ArquivoDePerfis, ExportacaoQueFalhaNaoDeixaArquivo)
{
    FOrigem->Salvar(Automatico("Casa"));
    // The subfolder does not exist, so writing must fail and leave no file, partial or otherwise,
    // at that path.
    const QString destino = FPasta.filePath("sem-pasta/perfis.json");
    try
    {
        FOrigem->Exportar(destino);
        // Reached only if Exportar returned without throwing.
        FAIL() << "a exportação para uma pasta que não existe deveria falhar";
    }
    catch (const std::runtime_error& erro)
    {
        EXPECT_TRUE(QString::fromUtf8(erro.what()).startsWith(QString::fromUtf8("Não foi possível gravar o arquivo ")))
            << erro.what();
    }
    EXPECT_FALSE(QFile::exists(destino));

    // Replacing an earlier export succeeds as a whole.
    Gravar("conteúdo antigo");
    FOrigem->Exportar(Arquivo());
    EXPECT_EQ(FDestino->Importar(Arquivo()), 1);
}

TEST_F(ArquivoDePerfis, NomesSeguemAsRegrasDoEditorOuOArquivoERecusadoDizendoQualPerfil)
{
    // Exactly the maximum length, using a non-ASCII character so the limit is checked in
    // characters, not bytes.
    const QString longo(TamanhoMaximoNomePerfil, QChar(u'é'));
    const QString regras = QStringLiteral("O arquivo não foi importado: o nome do perfil \"%1\" não pode ser usado.\n%2");
    const QString tamanho = QStringLiteral("O nome do perfil pode ter no máximo 50 caracteres.");
    const QString caracteres = QStringLiteral(
        "O nome do perfil não pode ter quebras de linha, caracteres de controle nem marcas que invertem a direção do texto.");
    const struct
    {
        const char* Caso;
        QString Nome;     // as the file writes it, JSON escapes included
        QString Guardado; // the name stored, when the file is taken
        QString Erro;     // the message, when the file is refused
    } casos[] = {
        {"comum", "Casa", "Casa", ""},
        {"aparado", " \\t Casa \\r\\n", "Casa", ""},
        {"50 caracteres", longo, longo, ""},
        {"51 caracteres", longo + "x", "", regras.arg(longo + QChar(0x2026), tamanho)},
        {"10 mil caracteres", QString(10000, 'a'), "", regras.arg(QString(50, 'a') + QChar(0x2026), tamanho)},
        {"NUL", "Ca\\u0000sa", "", regras.arg("Casa", caracteres)},
        {"tabulação no meio", "Ca\\tsa", "", regras.arg("Casa", caracteres)},
        {"separador de linha", "Ca\\u2028sa", "", regras.arg("Casa", caracteres)},
        {"separador de parágrafo", "Ca\\u2029sa", "", regras.arg("Casa", caracteres)},
        {"inversão da direção", "\\u202Eexe.txt", "", regras.arg("exe.txt", caracteres)},
        {"isolamento", "Casa\\u2067", "", regras.arg("Casa", caracteres)},
    };
    // Each case gets a new store, so profiles taken in earlier cases cannot appear in later
    // listings.
    int banco = 0;
    for (const auto& caso : casos)
    {
        // Numbered, not named after the case: "NUL" is a device on Windows, not a file.
        FDestino = std::make_unique<TRepositorioPerfis>(FPasta.filePath(QStringLiteral("caso%1.sdb").arg(++banco)));
        // The name is pasted into the JSON unquoted, so its escapes are decoded by the parser. The
        // valid "Antes" comes first: a refused file must store neither profile, unlike the skipped
        // elements above.
        Gravar(QStringLiteral(R"({"perfis": [{"nome": "Antes", "automatico": true}, {"nome": "%1", "automatico": true}]})")
                   .arg(caso.Nome)
                   .toUtf8());
        const QString erro = ErroAoImportar(Arquivo());
        EXPECT_EQ(erro, caso.Erro) << caso.Caso;
        // Left unsorted because "Antes" already sorts before every stored name here ("Casa" and
        // the run of 'é').
        const QStringList esperados = caso.Erro.isEmpty() ? QStringList{"Antes", caso.Guardado} : QStringList{};
        QStringList obtidos;
        for (const TPerfil& perfil : FDestino->Listar())
            obtidos << perfil.Nome;
        obtidos.sort();
        EXPECT_EQ(obtidos, esperados) << caso.Caso;
    }
}

TEST_F(ArquivoDePerfis, ImportarDoisNomesQueSoDiferemNosBrancosDeixaUmaLinha)
{
    // The stored "Casa" and the imported " Casa " collide once trimmed, leaving a single row with
    // the imported fields.
    FDestino->Salvar(Automatico("Casa"));
    EXPECT_EQ(ImportarTexto(R"({"perfis": [{"nome": " Casa ", "ip": "10.0.0.5", "mascara": "255.0.0.0"}]})"), 1);
    EXPECT_EQ(Descrever(FDestino->Listar()), QStringList{"Casa|fixo|10.0.0.5|255.0.0.0||dns-auto|||"});
    // Deleting by the trimmed name empties the store, showing no second row was left behind.
    FDestino->Excluir("Casa");
    EXPECT_TRUE(FDestino->Listar().empty());
}

TEST_F(ArquivoDePerfis, DnsSecundarioSemPrimarioNaoSobreviveMetadeDaIdaEVolta)
{
    // Fixed DNS with only a secondary server is stored as automatic DNS with both servers empty;
    // exporting that and importing it again into the other store keeps the same result.
    EXPECT_EQ(ImportarTexto(R"({"perfis": [{"nome": "Loja", "automatico": true, "dnsAutomatico": false,
                                            "dns1": "", "dns2": "8.8.8.8"}]})"),
              1);
    const QStringList lidos = Descrever(FDestino->Listar());
    EXPECT_EQ(lidos, QStringList{"Loja|auto||||dns-auto|||"});
    FDestino->Exportar(Arquivo("volta.json"));
    EXPECT_EQ(FOrigem->Importar(Arquivo("volta.json")), 1);
    EXPECT_EQ(Descrever(FOrigem->Listar()), lidos);
}
