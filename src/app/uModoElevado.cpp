#include "app/uModoElevado.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>

#include "base/uServico.h"

#ifdef Q_OS_WIN
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#else
#include <poll.h>
#include <sys/stat.h>
#endif
#include "network/uRede.h"

namespace
{
bool SeloValido(const QString& ATexto)
{
    static const QRegularExpression padrao(QStringLiteral("^[0-9a-f]{64}$"));
    return padrao.match(ATexto).hasMatch();
}

int Responder(QIODevice& ASaida, const QString& AEstado, const QStringList& ATextos, int ACodigo)
{
    const QByteArray mensagem = MensagemDoResultado(AEstado, ATextos);
    const bool escrito = ASaida.write(mensagem) == mensagem.size();
    // A refusal ran nothing whether or not it could say so; anything else needs its result.
    if (ACodigo == CodigoRoteiroRecusado || ACodigo == CodigoRoteiroAusente)
        return ACodigo;
    return escrito ? ACodigo : CodigoResultadoPerdido;
}

// The words of each line, or why the whole script is refused.
struct TLinhaAprovada
{
    QStringList Palavras;
    bool Opcional = false;
};

QString Recusar(const QStringList& ALinhas, const TAmbienteRoteiro& AAmbiente, std::vector<TLinhaAprovada>& AAprovadas)
{
    for (qsizetype i = 0; i < ALinhas.size(); ++i)
    {
        TLinhaAprovada aprovada;
        QString linha = ALinhas[i];
        aprovada.Opcional = linha.startsWith(QLatin1Char('?'));
        if (aprovada.Opcional)
            linha.remove(0, 1);
        QString interface;
        QString conexao;
        const auto palavras = InterpretarComando(linha, &interface, &conexao);
        if (!palavras)
            return QStringLiteral("linha %1: comando não permitido").arg(i + 1);
        if (!interface.isEmpty() && !AAmbiente.AdaptadorListado(interface))
            return QStringLiteral("linha %1: %2 não é uma placa de rede listada").arg(i + 1).arg(interface);
        if (!conexao.isEmpty() && !AAmbiente.ConexaoListada(conexao))
            return QStringLiteral("linha %1: a conexão %2 não é de uma placa de rede listada").arg(i + 1).arg(conexao);
        aprovada.Palavras = *palavras;
        AAprovadas.push_back(aprovada);
    }
    return {};
}

// Runs approved lines in order within the deadline; AFalhas gets the failed lines' output.
// Returns CodigoSucesso, CodigoFalha or CodigoPrazoEsgotado.
int RodarLinhas(const std::vector<TLinhaAprovada>& ALinhas, qint64 APrazo, const TAmbienteRoteiro& AAmbiente,
                QStringList& AFalhas)
{
    int codigo = CodigoSucesso;
    for (const TLinhaAprovada& linha : ALinhas)
    {
        const qint64 resta = APrazo - AAmbiente.AgoraMs();
        if (resta <= 0)
        {
            AFalhas << QStringLiteral("tempo limite de %1 s esgotado em: %2")
                           .arg(PrazoDoRoteiroMs / 1000)
                           .arg(linha.Palavras.join(QLatin1Char(' ')));
            return CodigoPrazoEsgotado;
        }
        QString saida;
        const int limite = static_cast<int>(std::min<qint64>(resta, LimiteComandoMs));
        if (AAmbiente.Executar(linha.Palavras, limite, saida) != 0 && !linha.Opcional)
        {
            codigo = CodigoFalha;
            AFalhas << saida;
        }
    }
    return codigo;
}

// How the copy can put the previous configuration back: a snapshot of the system's, or
// the lines the program sent along.
struct TRetornoPreparado
{
    std::shared_ptr<IPontoDeRetorno> Sistema;
    QString Ponto;
    std::vector<TLinhaAprovada> Linhas;

    bool Possivel() const { return !Ponto.isEmpty() || !Linhas.empty(); }
};

// Puts the previous configuration back: CodigoRetornado, or CodigoFalha when that failed.
int Restaurar(const TRetornoPreparado& ARetorno, const TAmbienteRoteiro& AAmbiente)
{
    if (!ARetorno.Ponto.isEmpty())
        return ARetorno.Sistema->Restaurar(ARetorno.Ponto) ? CodigoRetornado : CodigoFalha;
    QStringList falhas;
    // The return has a deadline of its own: the change's may be spent.
    const qint64 prazo = AAmbiente.AgoraMs() + PrazoDoRoteiroMs;
    return RodarLinhas(ARetorno.Linhas, prazo, AAmbiente, falhas) == CodigoSucesso ? CodigoRetornado : CodigoFalha;
}

// Waits for the program's word; without it, restores. Returns the copy's exit code.
int AguardarConfirmacao(QIODevice& AEntrada, const TRetornoPreparado& ARetorno, const TAmbienteRoteiro& AAmbiente)
{
    if (!AAmbiente.AguardarEntrada(AEntrada, EsperaConfirmacaoMs) || !LerConfirmacao(AEntrada))
        return Restaurar(ARetorno, AAmbiente);
    if (!ARetorno.Ponto.isEmpty())
        ARetorno.Sistema->Descartar(ARetorno.Ponto);
    return CodigoSucesso;
}
} // namespace

bool EhChaveElevacao(const QString& AArgumento)
{
    if (!AArgumento.startsWith(QLatin1Char('/')) && !AArgumento.startsWith(QLatin1Char('-')))
        return false;
    return AArgumento.mid(1).compare(QLatin1String(ElevationSwitch), Qt::CaseInsensitive) == 0;
}

int CodigoDoModoElevado(const QStringList& AArgumentos, QIODevice& AEntrada, QIODevice& ASaida)
{
    if (!IsProcessElevated())
        return CodigoSemElevacao;
    if (!OnElevateProc)
        return CodigoSemTratador;
    QStringList argumentos = AArgumentos;
    if (const auto chave = std::find_if(argumentos.begin(), argumentos.end(), EhChaveElevacao); chave != argumentos.end())
        argumentos.erase(chave);
    int codigo = CodigoFalha;
    try
    {
        codigo = OnElevateProc(argumentos, AEntrada, ASaida);
    }
    catch (const TAbortado&)
    {
        codigo = CodigoAbortado;
    }
    catch (...)
    {
        codigo = CodigoFalha;
    }
    // The caller must never mistake the helper's code for one of pkexec's or a signal's.
    if (codigo < 0 || codigo > CodigoProprioMaximo)
        codigo = CodigoFalha;
    return codigo;
}

bool CanalDeVolta(int ADescritor)
{
#ifdef Q_OS_WIN
    // Windows' C runtime does not tell pipes apart from devices; the system does (its
    // sockets are pipes there too).
    const intptr_t canal = ::_get_osfhandle(ADescritor);
    return canal != -1 && ::GetFileType(reinterpret_cast<HANDLE>(canal)) == FILE_TYPE_PIPE;
#else
    struct stat info{};
    return ::fstat(ADescritor, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode));
#endif
}

void HandleElevatedLaunch(const QStringList& AArgumentos, int argc, char** argv)
{
    if (std::none_of(AArgumentos.cbegin(), AArgumentos.cend(), EhChaveElevacao))
        return;
#ifndef Q_OS_WIN
    // A program that stopped reading makes a write fail instead of killing the copy, which
    // then says so with its exit code (Windows sends no signal for it).
    std::signal(SIGPIPE, SIG_IGN);
#endif
    // The commands run through QProcess, which wants an application object; a core one
    // needs no display.
    std::unique_ptr<QCoreApplication> aplicacao;
    if (!QCoreApplication::instance())
        aplicacao = std::make_unique<QCoreApplication>(argc, argv);
    int codigo = CodigoResultadoPerdido;
    if (CanalDeVolta(STDOUT_FILENO))
    {
        // Unbuffered: the copy reads its input no further than the message asks.
        QFile entrada;
        QFile saida;
        entrada.open(STDIN_FILENO, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle);
        saida.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle);
        codigo = CodigoDoModoElevado(AArgumentos, entrada, saida);
    }
    std::fflush(nullptr);
    std::_Exit(codigo);
}

bool TAmbienteRoteiro::InterfaceListada(const QString& AInterface)
{
    const TListaAdaptadores adaptadores = ListarAdaptadores();
    return std::any_of(adaptadores.cbegin(), adaptadores.cend(),
                       [&AInterface](const TAdaptador& AAdaptador) { return InterfaceDoAdaptador(AAdaptador) == AInterface; });
}

bool TAmbienteRoteiro::ConexaoDeAdaptador(const QString& AConexao)
{
    const std::shared_ptr<IDescricaoRede> descricao = TServico<IDescricaoRede>::Atual();
    if (!descricao)
        return false;
    const TListaAdaptadores adaptadores = ListarAdaptadores();
    return std::any_of(adaptadores.cbegin(), adaptadores.cend(), [&](const TAdaptador& AAdaptador) {
        const std::optional<TSistemaRede> sistema = descricao->Descrever(AAdaptador.Nome);
        return sistema && sistema->ConexaoNM.compare(AConexao, Qt::CaseInsensitive) == 0;
    });
}

qint64 TAmbienteRoteiro::RelogioMonotonicoMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool TAmbienteRoteiro::EntradaPronta(QIODevice& AEntrada, int ALimiteMs)
{
    const auto* arquivo = qobject_cast<QFileDevice*>(&AEntrada);
    if (!arquivo || arquivo->handle() < 0)
        return true;
#ifdef Q_OS_WIN
    // Windows cannot wait for a pipe's data: the pipe is looked at until data or its end
    // comes, or the time is up. Anything else is read at once.
    const intptr_t canal = ::_get_osfhandle(arquivo->handle());
    if (canal == -1 || ::GetFileType(reinterpret_cast<HANDLE>(canal)) != FILE_TYPE_PIPE)
        return true;
    const QDeadlineTimer prazo(ALimiteMs);
    for (;;)
    {
        DWORD disponivel = 0;
        if (!::PeekNamedPipe(reinterpret_cast<HANDLE>(canal), nullptr, 0, nullptr, &disponivel, nullptr)
            || disponivel > 0)
            return true; // data, or a closed pipe whose end the read then sees
        if (prazo.hasExpired())
            return false;
        ::Sleep(10);
    }
#else
    pollfd espera{arquivo->handle(), POLLIN, 0};
    int pronto = 0;
    do
        pronto = ::poll(&espera, 1, ALimiteMs);
    while (pronto < 0 && errno == EINTR);
    return pronto > 0;
#endif
}

int TAmbienteRoteiro::ExecutorInstalado(const QStringList& APalavras, int ALimiteMs, QString& ASaida)
{
    if (const auto executor = TServico<IExecutorComandos>::Atual())
        return executor->Executar(APalavras, ALimiteMs, ASaida);
    ASaida = QStringLiteral("nenhum executor de comandos neste sistema");
    return CodigoFalha;
}

std::shared_ptr<IPontoDeRetorno> TAmbienteRoteiro::PontoInstalado()
{
    return TServico<IPontoDeRetorno>::Atual();
}

int ExecutarRoteiro(QIODevice& AEntrada, QIODevice& ASaida, const QString& ASelo, const TAmbienteRoteiro& AAmbiente)
{
    const qint64 prazo = AAmbiente.AgoraMs() + PrazoDoRoteiroMs;
    const TRoteiroRecebido roteiro = LerRoteiro(AEntrada, ASelo);
    if (roteiro.Codigo != CodigoSucesso)
        return Responder(ASaida, QLatin1String(ResultadoRecusado), {roteiro.Motivo}, roteiro.Codigo);
    std::vector<TLinhaAprovada> aprovadas;
    if (const QString motivo = Recusar(roteiro.Linhas, AAmbiente, aprovadas); !motivo.isEmpty())
        return Responder(ASaida, QLatin1String(ResultadoRecusado), {motivo}, CodigoRoteiroRecusado);
    TRetornoPreparado retorno;
    if (roteiro.Retorno)
    {
        QString motivo = Recusar(roteiro.Retorno->Linhas, AAmbiente, retorno.Linhas);
        if (!motivo.isEmpty())
            motivo.prepend(QStringLiteral("retorno: "));
        else if (!AAmbiente.AdaptadorListado(roteiro.Retorno->Interface))
            motivo = QStringLiteral("retorno: %1 não é uma placa de rede listada").arg(roteiro.Retorno->Interface);
        if (!motivo.isEmpty())
            return Responder(ASaida, QLatin1String(ResultadoRecusado), {motivo}, CodigoRoteiroRecusado);
        // The system's own snapshot restores exactly what it had, and even without this copy.
        retorno.Sistema = AAmbiente.Retorno ? AAmbiente.Retorno() : nullptr;
        if (retorno.Sistema)
        {
            retorno.Ponto = retorno.Sistema->Criar(roteiro.Retorno->Interface, RetornoAutomaticoS);
            if (!retorno.Ponto.isEmpty())
                retorno.Linhas.clear();
        }
    }

    QStringList falhas;
    const int codigo = RodarLinhas(aprovadas, prazo, AAmbiente, falhas);
    if (codigo != CodigoSucesso || !retorno.Possivel())
    {
        if (!retorno.Ponto.isEmpty())
            retorno.Sistema->Descartar(retorno.Ponto);
        const char* estado = codigo == CodigoSucesso ? ResultadoOK : codigo == CodigoFalha ? ResultadoErro : ResultadoPrazo;
        return Responder(ASaida, QLatin1String(estado), falhas, codigo);
    }
    // A result the program cannot read back is never confirmed: the change goes back.
    const int resposta = Responder(ASaida, QLatin1String(ResultadoOK), {}, CodigoSucesso);
    if (resposta != CodigoSucesso)
    {
        Restaurar(retorno, AAmbiente);
        return resposta;
    }
    return AguardarConfirmacao(AEntrada, retorno, AAmbiente);
}

TTratadorElevado TratadorDoRoteiro(const TAmbienteRoteiro& AAmbiente)
{
    return [AAmbiente](const QStringList& AArgumentos, QIODevice& AEntrada, QIODevice& ASaida) {
        if (AArgumentos.size() != 1 || !SeloValido(AArgumentos.first()))
            return CodigoFalha;
        return ExecutarRoteiro(AEntrada, ASaida, AArgumentos.first(), AAmbiente);
    };
}
