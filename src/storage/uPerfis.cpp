#include "storage/uPerfis.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStringDecoder>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

#include "base/uTraducao.h"
#include "storage/uBanco.h"

namespace
{
const char* const CriarTabela =
    "CREATE TABLE IF NOT EXISTS ENDERECOS (Descricao VARCHAR(50) NOT NULL PRIMARY KEY, "
    "EnderecoIP VARCHAR(15), Mascara VARCHAR(15), Gateway VARCHAR(15), Dns1 VARCHAR(15), "
    "Dns2 VARCHAR(15), UltimoUso VARCHAR(20), Icone VARCHAR(20))";
// Every look-up by name ignores ASCII letter case; without this index each one read the
// whole table (an import of many profiles took minutes). Not unique: an older database may
// hold names that differ in case only, and must still open.
const char* const CriarIndiceDoNome =
    "CREATE INDEX IF NOT EXISTS ENDERECOS_DESCRICAO_NOCASE ON ENDERECOS (Descricao COLLATE NOCASE)";
const char* const ExcluirPorNome = "DELETE FROM ENDERECOS WHERE Descricao = :N COLLATE NOCASE";
const QString SemEndereco = QStringLiteral("0.0.0.0");

// An exchange file is a few kilobytes; anything this large is refused before it is read.
constexpr qint64 TamanhoMaximoArquivo = 16 * 1024 * 1024;

std::string Utf8(const QString& ATexto)
{
    return ATexto.toStdString();
}

// SQLite's NOCASE folds ASCII letters only; the rename test must agree with it.
bool IguaisSemCaixaAscii(const QString& A, const QString& B)
{
    if (A.size() != B.size())
        return false;
    for (qsizetype i = 0; i < A.size(); ++i)
    {
        char16_t a = A.at(i).unicode();
        char16_t b = B.at(i).unicode();
        if (a >= u'A' && a <= u'Z')
            a = a - u'A' + u'a';
        if (b >= u'A' && b <= u'Z')
            b = b - u'A' + u'a';
        if (a != b)
            return false;
    }
    return true;
}

// The whole text, a NUL inside included: a name cut at the NUL would name no stored row.
QString TextoDaColuna(const SQLite::Statement& AConsulta, const char* ANome)
{
    const SQLite::Column coluna = AConsulta.getColumn(ANome);
    const char* texto = coluna.getText();
    return QString::fromUtf8(texto, coluna.getBytes());
}

QString SemEnderecoNulo(const QString& AEndereco)
{
    return AEndereco == SemEndereco ? QString() : AEndereco;
}

TPerfil PerfilDaLinha(const SQLite::Statement& AConsulta)
{
    TPerfil perfil;
    perfil.Nome = ApararTexto(TextoDaColuna(AConsulta, "Descricao"));
    TConfigIP& config = perfil.Config;
    config.IP = ApararTexto(TextoDaColuna(AConsulta, "EnderecoIP"));
    config.Modo = config.IP.isEmpty() || config.IP == SemEndereco ? miAutomatico : miManual;
    config.Mascara = ApararTexto(TextoDaColuna(AConsulta, "Mascara"));
    config.Gateway = SemEnderecoNulo(ApararTexto(TextoDaColuna(AConsulta, "Gateway")));
    config.Dns1 = SemEnderecoNulo(ApararTexto(TextoDaColuna(AConsulta, "Dns1")));
    config.DnsAutomatico = config.Dns1.isEmpty();
    // Without a primary the profile takes DNS from the router: a lone secondary would be
    // listed yet dropped by the next save or export.
    if (!config.DnsAutomatico)
        config.Dns2 = SemEnderecoNulo(ApararTexto(TextoDaColuna(AConsulta, "Dns2")));
    perfil.UltimoUso = LerDataHora(ApararTexto(TextoDaColuna(AConsulta, "UltimoUso")));
    perfil.Icone = TextoDaColuna(AConsulta, "Icone");
    return perfil;
}

// The column values of a profile: addresses only for a fixed one, DNS only when chosen.
struct TLinhaPerfil
{
    std::string Descricao, EnderecoIP, Mascara, Gateway, Dns1, Dns2, UltimoUso, Icone;
};

TLinhaPerfil LinhaDoPerfil(const TPerfil& APerfil)
{
    const TConfigIP& config = APerfil.Config;
    TLinhaPerfil linha;
    linha.Descricao = Utf8(APerfil.Nome);
    if (config.Modo == miManual)
    {
        linha.EnderecoIP = Utf8(config.IP);
        linha.Mascara = Utf8(config.Mascara);
        linha.Gateway = Utf8(config.Gateway);
    }
    if (!config.DnsAutomatico)
    {
        linha.Dns1 = Utf8(config.Dns1);
        linha.Dns2 = Utf8(config.Dns2);
    }
    linha.UltimoUso = Utf8(TextoDataHora(APerfil.UltimoUso));
    linha.Icone = Utf8(APerfil.Icone);
    return linha;
}

void ExcluirNome(SQLite::Database& AConexao, const QString& ANome)
{
    SQLite::Statement exclusao(AConexao, ExcluirPorNome);
    exclusao.bind(":N", Utf8(ANome));
    exclusao.exec();
}

bool NomeGuardado(SQLite::Database& AConexao, const QString& ANome)
{
    SQLite::Statement consulta(AConexao, "SELECT COUNT(*) FROM ENDERECOS WHERE Descricao = :N COLLATE NOCASE");
    consulta.bind(":N", Utf8(ANome));
    consulta.executeStep();
    return consulta.getColumn(0).getInt64() > 0;
}

// Older versions stored names as typed, blanks around them included, while every listing
// shows them trimmed: such a row could be neither deleted nor replaced by the name it showed.
// It takes its trimmed name, or a numbered one when another profile already has that name.
void AparaNomesGuardados(SQLite::Database& AConexao)
{
    std::vector<QString> desalinhados;
    SQLite::Statement consulta(AConexao, "SELECT Descricao FROM ENDERECOS");
    while (consulta.executeStep())
    {
        const QString nome = TextoDaColuna(consulta, "Descricao");
        if (ApararTexto(nome) != nome && !ApararTexto(nome).isEmpty())
            desalinhados.push_back(nome);
    }
    consulta.reset();
    for (const QString& nome : desalinhados)
    {
        const QString aparado = ApararTexto(nome);
        QString novo = aparado;
        for (int numero = 2; NomeGuardado(AConexao, novo); ++numero)
            novo = QStringLiteral("%1 (%2)").arg(aparado).arg(numero);
        SQLite::Statement renomeacao(AConexao, "UPDATE ENDERECOS SET Descricao = :Novo WHERE Descricao = :Antigo");
        renomeacao.bind(":Novo", Utf8(novo));
        renomeacao.bind(":Antigo", Utf8(nome));
        renomeacao.exec();
    }
}

QString CaminhoNativo(const QString& ACaminho)
{
    return QDir::toNativeSeparators(ACaminho);
}

// A name from outside as a message may show it: on one line, at most the longest name.
QString NomeParaMensagem(const QString& ANome)
{
    const QString nome = SemCaracteresPerigosos(ANome);
    return nome.size() > TamanhoMaximoNomePerfil ? nome.left(TamanhoMaximoNomePerfil) + QChar(0x2026) : nome;
}

bool BancoIntegro(SQLite::Database& AConexao)
{
    SQLite::Statement verificacao(AConexao, "PRAGMA quick_check");
    QStringList linhas;
    while (verificacao.executeStep())
        linhas << QString::fromUtf8(verificacao.getColumn(0).getText());
    return linhas == QStringList{QStringLiteral("ok")};
}

int CodigoPrimario(const SQLite::Exception& AErro)
{
    return AErro.getErrorCode() & 0xFF;
}

QString ComArquivo(const QString& AModelo, const QString& AArquivo)
{
    return Traduzir(AModelo).replace(QLatin1String("%s"), QDir::toNativeSeparators(AArquivo));
}

std::runtime_error Erro(const QString& AMensagem)
{
    return std::runtime_error(Utf8(AMensagem));
}

std::runtime_error ErroSemPerfis()
{
    return Erro(Traduzir(QStringLiteral("O arquivo não contém perfis do Talvane.")));
}

std::runtime_error ErroDeLeitura(const QString& AArquivo, const QString& ADetalhe)
{
    QString mensagem = ComArquivo(QStringLiteral("Não foi possível ler o arquivo %s."), AArquivo);
    if (!ADetalhe.isEmpty())
        mensagem += QLatin1Char('\n') + ADetalhe;
    return Erro(mensagem);
}

// ----- Writing the exchange file -----

QString JsonTexto(const QString& ATexto)
{
    QString saida;
    saida.reserve(ATexto.size() + 2);
    saida += QLatin1Char('"');
    for (const QChar c : ATexto)
    {
        switch (c.unicode())
        {
        case u'"': saida += QLatin1String("\\\""); break;
        case u'\\': saida += QLatin1String("\\\\"); break;
        case u'\b': saida += QLatin1String("\\b"); break;
        case u'\f': saida += QLatin1String("\\f"); break;
        case u'\n': saida += QLatin1String("\\n"); break;
        case u'\r': saida += QLatin1String("\\r"); break;
        case u'\t': saida += QLatin1String("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                saida += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                saida += c;
        }
    }
    saida += QLatin1Char('"');
    return saida;
}

QString JsonLogico(bool AValor)
{
    return AValor ? QStringLiteral("true") : QStringLiteral("false");
}

// One profile object at the indentation of an element of "perfis".
QString JsonPerfil(const TPerfil& APerfil)
{
    const TConfigIP& config = APerfil.Config;
    const std::pair<const char*, QString> membros[] = {
        {"nome", JsonTexto(APerfil.Nome)},
        {"automatico", JsonLogico(config.Modo == miAutomatico)},
        {"ip", JsonTexto(config.IP)},
        {"mascara", JsonTexto(config.Mascara)},
        {"gateway", JsonTexto(config.Gateway)},
        {"dnsAutomatico", JsonLogico(config.DnsAutomatico)},
        {"dns1", JsonTexto(config.Dns1)},
        {"dns2", JsonTexto(config.Dns2)},
        {"icone", JsonTexto(APerfil.Icone)},
    };
    QStringList linhas;
    for (const auto& [chave, valor] : membros)
        linhas << QStringLiteral("      \"%1\": %2").arg(QLatin1String(chave), valor);
    return QStringLiteral("    {\n") + linhas.join(QStringLiteral(",\n")) + QStringLiteral("\n    }");
}

// The exchange document, indented by two spaces per level, members in their fixed order.
QString JsonDocumento(const TListaPerfis& APerfis)
{
    QString texto = QStringLiteral("{\n  \"aplicativo\": \"Talvane\",\n  \"versao\": 1,\n  \"perfis\": ");
    if (APerfis.empty())
        return texto + QStringLiteral("[]\n}\n");
    QStringList objetos;
    for (const TPerfil& perfil : APerfis)
        objetos << JsonPerfil(perfil);
    return texto + QStringLiteral("[\n") + objetos.join(QStringLiteral(",\n")) + QStringLiteral("\n  ]\n}\n");
}

// ----- Reading the exchange file -----

QByteArray LerArquivoLimitado(const QString& AArquivo)
{
    const QFileInfo info(AArquivo);
    // Opening a pipe or a device could block or never end.
    if (info.exists() && !info.isFile())
        throw ErroDeLeitura(AArquivo, QString());
    if (info.size() > TamanhoMaximoArquivo)
        throw ErroSemPerfis();

    QFile arquivo(AArquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw ErroDeLeitura(AArquivo, arquivo.errorString());
    // Sized by the file, not by the limit: a few kilobytes need no 16 MiB buffer. One byte
    // more than the limit tells a file that grew past it since it was measured.
    const QByteArray bytes = arquivo.read(std::min(arquivo.size(), TamanhoMaximoArquivo) + 1);
    if (arquivo.error() != QFileDevice::NoError)
        throw ErroDeLeitura(AArquivo, arquivo.errorString());
    if (bytes.size() > TamanhoMaximoArquivo)
        throw ErroSemPerfis();
    return bytes;
}

// A byte-order mark chooses the encoding and is skipped; without one the text is UTF-8.
QString DecodificarTexto(const QByteArray& ABytes)
{
    struct TMarca
    {
        QByteArrayView Bytes;
        QStringConverter::Encoding Codificacao;
    };
    const TMarca marcas[] = {
        {"\xEF\xBB\xBF", QStringConverter::Utf8},
        {"\xFF\xFE", QStringConverter::Utf16LE},
        {"\xFE\xFF", QStringConverter::Utf16BE},
    };
    for (const TMarca& marca : marcas)
    {
        if (ABytes.startsWith(marca.Bytes))
        {
            QStringDecoder decodificador(marca.Codificacao, QStringConverter::Flag::Stateless);
            return decodificador.decode(ABytes.mid(marca.Bytes.size()));
        }
    }
    QStringDecoder decodificador(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    return decodificador.decode(ABytes);
}

QJsonArray PerfisDoTexto(const QString& ATexto)
{
    QJsonParseError erro{};
    const QJsonDocument documento = QJsonDocument::fromJson(ATexto.toUtf8(), &erro);
    if (erro.error != QJsonParseError::NoError || !documento.isObject())
        throw ErroSemPerfis();
    const QJsonValue perfis = documento.object().value(QLatin1String("perfis"));
    if (!perfis.isArray())
        throw ErroSemPerfis();
    return perfis.toArray();
}

QString TextoOuPadrao(const QJsonObject& AObjeto, const char* AChave)
{
    const QJsonValue valor = AObjeto.value(QLatin1String(AChave));
    return valor.isString() ? valor.toString() : QString();
}

bool LogicoOuPadrao(const QJsonObject& AObjeto, const char* AChave, bool APadrao)
{
    const QJsonValue valor = AObjeto.value(QLatin1String(AChave));
    return valor.isBool() ? valor.toBool() : APadrao;
}

// The profile an element describes, or nothing when the element is skipped.
std::optional<TPerfil> PerfilDoElemento(const QJsonValue& AElemento)
{
    if (!AElemento.isObject())
        return std::nullopt;
    const QJsonObject objeto = AElemento.toObject();
    TPerfil perfil;
    perfil.Nome = ApararTexto(TextoOuPadrao(objeto, "nome"));
    if (perfil.Nome.isEmpty())
        return std::nullopt;
    TConfigIP& config = perfil.Config;
    config.Modo = LogicoOuPadrao(objeto, "automatico", false) ? miAutomatico : miManual;
    config.IP = TextoOuPadrao(objeto, "ip");
    config.Mascara = TextoOuPadrao(objeto, "mascara");
    config.Gateway = TextoOuPadrao(objeto, "gateway");
    config.DnsAutomatico = LogicoOuPadrao(objeto, "dnsAutomatico", true);
    config.Dns1 = TextoOuPadrao(objeto, "dns1");
    config.Dns2 = TextoOuPadrao(objeto, "dns2");
    perfil.Icone = TextoOuPadrao(objeto, "icone");
    if (config.Modo == miManual && (!IPValido(config.IP) || !MascaraValida(config.Mascara)))
        return std::nullopt;
    return perfil;
}
} // namespace

QString ProblemaDoNomeDePerfil(const QString& ANome)
{
    const QString nome = ApararTexto(ANome);
    if (nome.isEmpty())
        return Traduzir(QStringLiteral("Dê um nome ao perfil."));
    if (nome.size() > TamanhoMaximoNomePerfil)
        return Preencher(Traduzir(QStringLiteral("O nome do perfil pode ter no máximo %d caracteres.")),
                         {QString::number(TamanhoMaximoNomePerfil)});
    if (std::any_of(nome.cbegin(), nome.cend(), CaractereInvisivelPerigoso))
        return Traduzir(QStringLiteral(
            "O nome do perfil não pode ter quebras de linha, caracteres de controle nem marcas que invertem a direção do texto."));
    return {};
}

QString CaminhoDaCopiaBoa(const QString& ABanco)
{
    return ABanco + QStringLiteral(".copia");
}

TRepositorioPerfis::TRepositorioPerfis(const QString& ABanco, std::chrono::milliseconds AEspera)
    : FArquivo(ABanco)
{
    try
    {
        if (!AbrirConexao(AEspera))
            RecuperarDoDano(AEspera);
        else if (!QFileInfo::exists(CaminhoDaCopiaBoa(FArquivo)))
            GuardarCopiaBoa();
    }
    catch (const SQLite::Exception& erro)
    {
        // SQLite's own words ("file is not a database", "database is locked") do not say which
        // file; the caller shows this message as it is.
        const QString mensagem =
            ComArquivo(QStringLiteral("Não foi possível abrir o banco de dados %s."), ABanco) +
            QLatin1Char('\n') + QString::fromUtf8(erro.what());
        throw SQLite::Exception(Utf8(mensagem), erro.getErrorCode());
    }
}

TRepositorioPerfis::~TRepositorioPerfis() = default;

SQLite::Database& TRepositorioPerfis::Conexao() const
{
    return *FConexao;
}

QString TRepositorioPerfis::AvisoDeRecuperacao() const
{
    return FAviso;
}

// False when the file is a database that SQLite finds damaged; other failures (not a
// database at all, locked, no folder) raise as they are.
bool TRepositorioPerfis::AbrirConexao(std::chrono::milliseconds AEspera)
{
    FConexao = std::make_unique<SQLite::Database>(QFile::encodeName(FArquivo).toStdString(),
                                                  SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE,
                                                  static_cast<int>(AEspera.count()));
    try
    {
        if (!BancoIntegro(*FConexao))
            return false;
        AtualizarEsquema();
    }
    catch (const SQLite::Exception& erro)
    {
        if (CodigoPrimario(erro) == SQLITE_CORRUPT)
            return false;
        throw;
    }
    return true;
}

// The damaged file (with its journal) is kept under a new name for whoever wants to look
// into it; the last good copy, or an empty database, takes its place.
void TRepositorioPerfis::RecuperarDoDano(std::chrono::milliseconds AEspera)
{
    FConexao.reset();
    const QString base = FArquivo + QStringLiteral(".danificado-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString danificado = base;
    for (int numero = 2; QFileInfo::exists(danificado); ++numero)
        danificado = base + QLatin1Char('-') + QString::number(numero);
    if (!QFile::rename(FArquivo, danificado))
    {
        const QString mensagem =
            Preencher(Traduzir(QStringLiteral("O banco de dados %s está danificado e não pôde ser renomeado para %s.")),
                      {CaminhoNativo(FArquivo), CaminhoNativo(danificado)});
        throw SQLite::Exception(Utf8(mensagem), SQLITE_CORRUPT);
    }
    for (const QLatin1String sufixo : {QLatin1String("-journal"), QLatin1String("-wal"), QLatin1String("-shm")})
        if (QFileInfo::exists(FArquivo + sufixo))
            QFile::rename(FArquivo + sufixo, danificado + sufixo);

    const QString copia = CaminhoDaCopiaBoa(FArquivo);
    bool restaurado = QFileInfo::exists(copia) && QFile::copy(copia, FArquivo);
    if (!AbrirConexao(AEspera))
    {
        // The copy is damaged as well: it stays where it is, the profiles start empty.
        FConexao.reset();
        QFile::remove(FArquivo);
        restaurado = false;
        if (!AbrirConexao(AEspera))
            throw SQLite::Exception(Utf8(ComArquivo(QStringLiteral("Não foi possível abrir o banco de dados %s."), FArquivo)),
                                    SQLITE_CORRUPT);
    }
    FAviso = restaurado
                 ? Preencher(Traduzir(QStringLiteral("O banco de dados %s estava danificado. Ele foi guardado como %s e os "
                                                     "perfis foram restaurados da última cópia boa, %s.")),
                             {CaminhoNativo(FArquivo), CaminhoNativo(danificado), CaminhoNativo(copia)})
                 : Preencher(Traduzir(QStringLiteral("O banco de dados %s estava danificado. Ele foi guardado como %s; "
                                                     "não havia cópia boa para restaurar, então os perfis começam vazios.")),
                             {CaminhoNativo(FArquivo), CaminhoNativo(danificado)});
}

bool TRepositorioPerfis::SomenteLeitura() const
{
    return sqlite3_db_readonly(FConexao->getHandle(), "main") == 1;
}

// Older databases lack the last two columns and the name index; one transaction keeps the
// file as it was if any step fails. A database opened read-only still opens when only the
// index and the names' blanks are out of date: it can be read as it is.
void TRepositorioPerfis::AtualizarEsquema()
{
    SQLite::Transaction transacao(*FConexao);
    FConexao->exec(CriarTabela);

    QStringList colunas;
    SQLite::Statement info(*FConexao, "PRAGMA table_info(ENDERECOS)");
    while (info.executeStep())
        colunas << QString::fromUtf8(info.getColumn("name").getText());
    info.reset();

    if (!colunas.contains(QLatin1String("UltimoUso"), Qt::CaseInsensitive))
        FConexao->exec("ALTER TABLE ENDERECOS ADD COLUMN UltimoUso VARCHAR(20)");
    if (!colunas.contains(QLatin1String("Icone"), Qt::CaseInsensitive))
        FConexao->exec("ALTER TABLE ENDERECOS ADD COLUMN Icone VARCHAR(20)");
    if (!SomenteLeitura())
    {
        FConexao->exec(CriarIndiceDoNome);
        AparaNomesGuardados(*FConexao);
    }
    transacao.commit();
}

// Runs a change of the profiles. A database that cannot be written says which file and
// what to do instead of SQLite's own English words; a change that went through refreshes
// the last good copy.
template <typename TMudanca>
void TRepositorioPerfis::Mudar(TMudanca AMudanca)
{
    try
    {
        AMudanca();
    }
    catch (const SQLite::Exception& erro)
    {
        if (CodigoPrimario(erro) != SQLITE_READONLY && CodigoPrimario(erro) != SQLITE_CANTOPEN)
            throw;
        const QString mensagem =
            ComArquivo(QStringLiteral("O banco de dados %s está somente para leitura, então a mudança não foi "
                                      "gravada. Verifique se o arquivo e a pasta dele permitem gravação e se o "
                                      "disco não está protegido, e tente de novo."),
                       FArquivo) +
            QLatin1Char('\n') + QString::fromUtf8(erro.what());
        throw SQLite::Exception(Utf8(mensagem), erro.getErrorCode());
    }
    GuardarCopiaBoa();
}

// A snapshot written beside the database and renamed over the previous copy only once
// complete, so a crash mid-way never leaves a half copy. Failing to write it (a full disk,
// a read-only folder) costs the safety net, not the change that was just stored.
void TRepositorioPerfis::GuardarCopiaBoa() const
{
    if (SomenteLeitura())
        return;
    const QString copia = CaminhoDaCopiaBoa(FArquivo);
    const QString temporaria = copia + QStringLiteral(".tmp");
    QFile::remove(temporaria);
    try
    {
        SQLite::Statement copiar(*FConexao, "VACUUM INTO :Arquivo");
        copiar.bind(":Arquivo", QFile::encodeName(temporaria).toStdString());
        copiar.exec();
    }
    catch (const SQLite::Exception&)
    {
        QFile::remove(temporaria);
        return;
    }
    // A rename that replaces the previous copy at once on every system (Windows' C rename
    // refuses an existing target, which would keep the first copy for ever).
    std::error_code erro;
    std::filesystem::rename(std::filesystem::path(temporaria.toStdU16String()),
                            std::filesystem::path(copia.toStdU16String()), erro);
    if (erro)
        QFile::remove(temporaria);
}

TListaPerfis TRepositorioPerfis::Listar() const
{
    TListaPerfis perfis;
    SQLite::Statement consulta(*FConexao, "SELECT * FROM ENDERECOS ORDER BY UltimoUso DESC, Descricao");
    while (consulta.executeStep())
        perfis.push_back(PerfilDaLinha(consulta));
    return perfis;
}

bool TRepositorioPerfis::Existe(const QString& ANome) const
{
    return NomeGuardado(*FConexao, ANome);
}

void TRepositorioPerfis::Salvar(const TPerfil& APerfil, const QString& ANomeAnterior)
{
    Mudar([&] { SalvarLinha(APerfil, ANomeAnterior); });
}

// The name is stored trimmed, like every listing shows it, and only when it follows the rules.
void TRepositorioPerfis::SalvarLinha(const TPerfil& APerfil, const QString& ANomeAnterior)
{
    const QString problema = ProblemaDoNomeDePerfil(APerfil.Nome);
    if (!problema.isEmpty())
        throw Erro(problema);
    TPerfil perfil = APerfil;
    perfil.Nome = ApararTexto(APerfil.Nome);
    const QString anterior = ApararTexto(ANomeAnterior);
    const TLinhaPerfil linha = LinhaDoPerfil(perfil);

    // Rolled back by the destructor unless committed, so a failed rename keeps the old row.
    SQLite::Transaction transacao(*FConexao);
    if (!anterior.isEmpty() && !IguaisSemCaixaAscii(anterior, perfil.Nome))
        ExcluirNome(*FConexao, anterior);
    // A stored name that differs only in letter case gives way to the new spelling.
    ExcluirNome(*FConexao, perfil.Nome);

    SQLite::Statement insercao(*FConexao,
                               "INSERT OR REPLACE INTO ENDERECOS (Descricao, EnderecoIP, Mascara, "
                               "Gateway, Dns1, Dns2, UltimoUso, Icone) "
                               "VALUES (:D, :IP, :M, :G, :D1, :D2, :U, :I)");
    insercao.bind(":D", linha.Descricao);
    insercao.bind(":IP", linha.EnderecoIP);
    insercao.bind(":M", linha.Mascara);
    insercao.bind(":G", linha.Gateway);
    insercao.bind(":D1", linha.Dns1);
    insercao.bind(":D2", linha.Dns2);
    insercao.bind(":U", linha.UltimoUso);
    insercao.bind(":I", linha.Icone);
    insercao.exec();
    transacao.commit();
}

void TRepositorioPerfis::Excluir(const QString& ANome)
{
    Mudar([&] { ExcluirNome(*FConexao, ANome); });
}

void TRepositorioPerfis::MarcarUso(const QString& ANome)
{
    Mudar([&] {
        SQLite::Statement atualizacao(
            *FConexao, "UPDATE ENDERECOS SET UltimoUso = :U WHERE Descricao = :N COLLATE NOCASE");
        atualizacao.bind(":U", Utf8(TextoDataHora(QDateTime::currentDateTime())));
        atualizacao.bind(":N", Utf8(ANome));
        atualizacao.exec();
    });
}

void TRepositorioPerfis::Exportar(const QString& AArquivo) const
{
    const QByteArray conteudo = QByteArray("\xEF\xBB\xBF") + JsonDocumento(Listar()).toUtf8();

    // The file appears only once completely written; a failure leaves the old one in place.
    QSaveFile arquivo(AArquivo);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(conteudo) != conteudo.size() ||
        !arquivo.commit())
    {
        const QString mensagem =
            ComArquivo(QStringLiteral("Não foi possível gravar o arquivo %s."), AArquivo) +
            QLatin1Char('\n') + arquivo.errorString();
        throw Erro(mensagem);
    }
}

// Every name is checked before the first profile is stored; then each profile is stored on
// its own, as the editor would, and the last good copy is written once at the end.
int TRepositorioPerfis::Importar(const QString& AArquivo)
{
    const QJsonArray elementos = PerfisDoTexto(DecodificarTexto(LerArquivoLimitado(AArquivo)));
    std::vector<TPerfil> perfis;
    for (const QJsonValue& elemento : elementos)
    {
        std::optional<TPerfil> perfil = PerfilDoElemento(elemento);
        if (!perfil)
            continue;
        const QString problema = ProblemaDoNomeDePerfil(perfil->Nome);
        if (!problema.isEmpty())
            throw Erro(Preencher(Traduzir(QStringLiteral(
                                     "O arquivo não foi importado: o nome do perfil \"%s\" não pode ser usado.")),
                                 {NomeParaMensagem(perfil->Nome)}) +
                       QLatin1Char('\n') + problema);
        perfis.push_back(std::move(*perfil));
    }
    Mudar([&] {
        for (const TPerfil& perfil : perfis)
            SalvarLinha(perfil, QString());
    });
    return static_cast<int>(perfis.size());
}

QString TextoUltimoUso(const QDateTime& AUltimoUso, const QDateTime& AAgora)
{
    if (!AUltimoUso.isValid())
        return Traduzir(QStringLiteral("Ainda não usado"));

    const QDateTime usado = AUltimoUso.toLocalTime();
    const qint64 dias = std::abs(usado.date().daysTo(AAgora.toLocalTime().date()));
    if (dias == 0)
    {
        return Traduzir(QStringLiteral("Aplicado hoje às %s"))
            .replace(QLatin1String("%s"), usado.toString(QStringLiteral("HH:mm")));
    }
    if (dias == 1)
        return Traduzir(QStringLiteral("Usado ontem"));
    return Traduzir(QStringLiteral("Usado há %d dias")).replace(QLatin1String("%d"), QString::number(dias));
}
