#include "app/uElevacao.h"

#include <chrono>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include <QFile>

#include "base/uServico.h"

TTratadorElevado OnElevateProc;

namespace
{
constexpr int TentativasDeNome = 16;

QString TextoDoErro(int AErro)
{
    return QString::fromLocal8Bit(std::strerror(AErro));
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
        const int fd =
            ::open(QFile::encodeName(caminho).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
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
} // namespace

bool IsProcessElevated()
{
    const auto elevacao = TServico<IElevacao>::Atual();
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
    const auto elevacao = TServico<IElevacao>::Atual();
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

void AplicarConfiguracao(const QString& ANome, const TConfigIP& ANova, TResultadoAplicar& AResultado, bool AApenasDns)
{
    AResultado = TResultadoAplicar{};
    const auto descricao = TServico<IDescricaoRede>::Atual();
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
