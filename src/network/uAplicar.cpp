#include "network/uAplicar.h"

#include <chrono>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

TTratadorElevado OnElevateProc;

namespace
{
constexpr qint64 TamanhoMaximoRoteiro = 64 * 1024;
constexpr int TentativasDeNome = 16;

std::shared_ptr<IElevacao>& ElevacaoInstalada()
{
    static std::shared_ptr<IElevacao> elevacao;
    return elevacao;
}

std::shared_ptr<IDescricaoRede>& DescricaoInstalada()
{
    static std::shared_ptr<IDescricaoRede> descricao;
    return descricao;
}

QString TextoDoErro(int AErro)
{
    return QString::fromLocal8Bit(std::strerror(AErro));
}

QByteArray Caminho(const QString& ATexto)
{
    return QFile::encodeName(ATexto);
}

// The folder is this user's alone: created if missing, refused when it is a link or
// someone else's, narrowed to 0700 when it was wider.
bool PastaPrivada(const QString& APasta)
{
    ::mkdir(Caminho(APasta).constData(), 0700);
    const int fd = ::open(Caminho(APasta).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info{};
    bool privada = ::fstat(fd, &info) == 0 && info.st_uid == ::geteuid();
    if (privada && (info.st_mode & 077) != 0)
        privada = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return privada;
}

// The system's tick count in ms, as a signed 32-bit number like the process id.
int32_t Tique()
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<int32_t>(static_cast<uint32_t>(ms.count()));
}

// Writes the script under a new unique name (never over an existing file); 0 or errno.
int CriarRoteiro(const QString& APasta, const QStringList& ALinhas, QString& ACaminho)
{
    QByteArray conteudo;
    for (const QString& linha : ALinhas)
        conteudo += linha.toUtf8() + "\r\n";
    const int32_t tique = Tique();
    for (int tentativa = 0; tentativa < TentativasDeNome; ++tentativa)
    {
        const QString caminho = APasta + QStringLiteral("/aplicar_%1_%2.txt")
                                             .arg(static_cast<int32_t>(::getpid()))
                                             .arg(static_cast<int32_t>(static_cast<uint32_t>(tique) + tentativa));
        const int fd = ::open(Caminho(caminho).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return errno;
        QFile arquivo;
        arquivo.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
        ACaminho = caminho;
        return arquivo.write(conteudo) == conteudo.size() && arquivo.flush() ? 0 : EIO;
    }
    return EEXIST;
}

QStringList LerResultado(const QString& ACaminho)
{
    QFile arquivo(ACaminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    QStringList linhas = QString::fromUtf8(arquivo.read(TamanhoMaximoRoteiro)).split(QLatin1Char('\n'));
    for (QString& linha : linhas)
        if (linha.endsWith(QLatin1Char('\r')))
            linha.chop(1);
    if (linhas.size() == 1 && linhas.first().isEmpty())
        return {};
    return linhas;
}

// Removes the script and its result when the change ends, however it ends.
struct TLimpeza
{
    QString Roteiro;
    ~TLimpeza()
    {
        if (Roteiro.isEmpty())
            return;
        QFile::remove(Roteiro);
        QFile::remove(NomeDoResultado(Roteiro));
    }
};

// pkexec's PKEXEC_UID when it started us, else the real user.
bool UsuarioQuePediu(unsigned& AUsuario)
{
    const QByteArray texto = qgetenv("PKEXEC_UID");
    if (texto.isEmpty())
    {
        AUsuario = ::getuid();
        return true;
    }
    bool ok = false;
    const uint valor = texto.toUInt(&ok);
    ok = ok && texto.front() != '+' && texto.front() != '-';
    AUsuario = valor;
    return ok;
}

const QRegularExpression& NomeDeRoteiro()
{
    static const QRegularExpression padrao(QStringLiteral("^aplicar_-?[0-9]{1,10}_-?[0-9]{1,10}\\.txt$"));
    return padrao;
}
} // namespace

void InstalarElevacao(std::shared_ptr<IElevacao> AElevacao)
{
    ElevacaoInstalada() = std::move(AElevacao);
}

void InstalarDescricaoRede(std::shared_ptr<IDescricaoRede> ADescricao)
{
    DescricaoInstalada() = std::move(ADescricao);
}

bool IsProcessElevated()
{
    const auto& elevacao = ElevacaoInstalada();
    return elevacao && elevacao->ProcessoElevado();
}

TExecucaoElevada RunElevated(const QStringList& AArgumentos)
{
    TExecucaoElevada execucao;
    if (!OnElevateProc)
    {
        execucao.Codigo = CodigoSemTratador;
        return execucao;
    }
    if (IsProcessElevated())
    {
        execucao.Codigo = OnElevateProc(AArgumentos);
        return execucao;
    }
    const auto& elevacao = ElevacaoInstalada();
    if (!elevacao)
    {
        execucao.Erro = TextoDoErro(ENOSYS);
        return execucao;
    }
    const TLancamento lancamento =
        elevacao->Lancar(QStringList{QLatin1Char('/') + QLatin1String(ElevationSwitch)} + AArgumentos);
    if (!lancamento.Iniciado)
    {
        execucao.Erro = lancamento.Erro.isEmpty() ? TextoDoErro(ENOEXEC) : lancamento.Erro;
        return execucao;
    }
    execucao.Codigo = lancamento.Codigo;
    execucao.Cancelado = lancamento.Codigo == CodigoPkexecDispensado || lancamento.Codigo == CodigoPkexecNegado;
    // "Not authorised" also covers pkexec's own failures (no authentication agent):
    // its words are kept for whoever wants to show them.
    if (lancamento.Codigo == CodigoPkexecNegado)
        execucao.Erro = lancamento.Erro;
    return execucao;
}

QString PastaDeTrabalho()
{
    QStringList bases;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.startsWith(QLatin1Char('/')))
        bases << runtime;
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!cache.startsWith(QLatin1Char('/')))
    {
        const QString casa = qEnvironmentVariable("HOME");
        cache = casa.startsWith(QLatin1Char('/')) ? casa + QStringLiteral("/.cache") : QString();
    }
    if (!cache.isEmpty())
        bases << cache;
    for (const QString& base : bases)
    {
        QDir().mkpath(base);
        const QString pasta = base + QStringLiteral("/talvane");
        if (PastaPrivada(pasta))
            return pasta;
    }
    return {};
}

QString NomeDoResultado(const QString& ARoteiro)
{
    return ARoteiro + QStringLiteral(".out");
}

void AplicarConfiguracao(const QString& ANome, const TConfigIP& ANova, TResultadoAplicar& AResultado, bool AApenasDns)
{
    AResultado = TResultadoAplicar{};
    const auto& descricao = DescricaoInstalada();
    const std::optional<TSistemaRede> sistema = descricao ? descricao->Descrever(ANome) : std::nullopt;
    if (!sistema)
    {
        AResultado.Mensagem = QStringLiteral("A placa de rede \"%1\" não foi encontrada.").arg(ANome);
        return;
    }
    if (const QString motivo = MudancaImpossivel(*sistema, ANova, AApenasDns); !motivo.isEmpty())
    {
        AResultado.Mensagem = motivo;
        return;
    }
    const QStringList comandos = MontarComandos(*sistema, ANova, AApenasDns);
    // The elevated copy skips a line off its allow-list without a trace: a value that
    // yields one would leave the change half made and still report success.
    for (const QString& linha : comandos)
        if (!ComandoPermitido(linha.startsWith(QLatin1Char('?')) ? linha.mid(1) : linha))
        {
            AResultado.Mensagem = QStringLiteral("A configuração tem um valor inválido: %1").arg(linha);
            return;
        }
    const QString pasta = PastaDeTrabalho();
    if (pasta.isEmpty())
    {
        AResultado.Mensagem = QStringLiteral("Não foi possível criar a pasta de trabalho.");
        return;
    }
    TLimpeza limpeza;
    if (const int erro = CriarRoteiro(pasta, comandos, limpeza.Roteiro))
    {
        AResultado.Mensagem = TextoDoErro(erro);
        return;
    }

    const TExecucaoElevada execucao = RunElevated({limpeza.Roteiro});
    if (execucao.Cancelado || !execucao.Erro.isEmpty())
    {
        AResultado.Cancelado = execucao.Cancelado;
        AResultado.Mensagem = execucao.Erro;
        return;
    }
    AResultado.Sucesso = execucao.Codigo == CodigoSucesso;
    AResultado.Cancelado = execucao.Codigo == CodigoAbortado;

    QStringList linhas = LerResultado(NomeDoResultado(limpeza.Roteiro));
    if (!linhas.isEmpty())
    {
        AResultado.Sucesso = AResultado.Sucesso && linhas.first() == QLatin1String("OK");
        linhas.removeFirst();
        AResultado.Mensagem = linhas.join(QLatin1Char('\n')).trimmed();
    }
}

TRoteiroSeguro::TRoteiroSeguro(const QString& ACaminho)
{
    const qsizetype barra = ACaminho.lastIndexOf(QLatin1Char('/'));
    if (!ACaminho.startsWith(QLatin1Char('/')) || !UsuarioQuePediu(FUsuario))
        return;
    FNome = ACaminho.mid(barra + 1);
    if (!NomeDeRoteiro().match(FNome).hasMatch())
        return;

    const QString pasta = barra == 0 ? QStringLiteral("/") : ACaminho.left(barra);
    FPasta = ::open(Caminho(pasta).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (FPasta < 0)
    {
        if (errno == ENOENT)
            FEstado = erAusente;
        return;
    }
    struct stat info{};
    if (::fstat(FPasta, &info) != 0 || info.st_uid != FUsuario || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return;
    FGrupo = info.st_gid;

    const int fd = ::openat(FPasta, Caminho(FNome).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        if (errno == ENOENT)
            FEstado = erAusente;
        return;
    }
    QFile arquivo;
    arquivo.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    const bool aceito = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1
                        && (info.st_uid == FUsuario || info.st_uid == 0) && info.st_size <= TamanhoMaximoRoteiro;
    if (!aceito)
        return;

    QString texto = QString::fromUtf8(arquivo.read(TamanhoMaximoRoteiro));
    if (texto.startsWith(QChar(0xFEFF)))
        texto.remove(0, 1);
    FLinhas = texto.split(QLatin1Char('\n'));
    for (QString& linha : FLinhas)
        if (linha.endsWith(QLatin1Char('\r')))
            linha.chop(1);
    FEstado = erLido;
}

TRoteiroSeguro::~TRoteiroSeguro()
{
    if (FPasta >= 0)
        ::close(FPasta);
}

bool TRoteiroSeguro::EscreverResultado(const QStringList& ALinhas)
{
    if (FEstado != erLido)
        return false;
    const int fd = ::openat(FPasta, Caminho(NomeDoResultado(FNome)).constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    QFile arquivo;
    arquivo.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
    // Created by root for the user who asked: handing it over lets that user read it.
    if (::geteuid() == 0 && ::fchown(fd, FUsuario, FGrupo) != 0)
        return false;
    QByteArray conteudo;
    for (const QString& linha : ALinhas)
        conteudo += linha.toUtf8() + "\r\n";
    return arquivo.write(conteudo) == conteudo.size() && arquivo.flush();
}
