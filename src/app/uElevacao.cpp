#include "app/uElevacao.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <QBuffer>

#include "app/uAutenticacao.h"
#include "base/uServico.h"

TTratadorElevado OnElevateProc;

namespace
{
QString TextoDoErro(int AErro)
{
    return QString::fromLocal8Bit(std::strerror(AErro));
}

// How a separate copy puts the adapter's present configuration back: NetworkManager's
// snapshot, else the lines of that configuration. None when the program is root itself
// (nothing would outlive it) or when nothing could be put back.
std::optional<TRetornoRoteiro> RetornoPara(const TSistemaRede& ASistema, const QString& ANome, bool AApenasDns)
{
    const std::optional<TAdaptador> atual = BuscarAdaptador(ANome);
    if (IsProcessElevated() || !atual)
        return std::nullopt;
    TRetornoRoteiro retorno{ASistema.Interface, {}};
    if (ASistema.ConexaoNM.isEmpty())
        retorno.Linhas = MontarComandos(ASistema, atual->Config(), AApenasDns);
    // A present configuration the allow-list cannot express (a /31, say) would have the
    // copy refuse the change itself: that change then goes without a way back.
    const bool expressavel = std::all_of(retorno.Linhas.cbegin(), retorno.Linhas.cend(), [](const QString& ALinha) {
        return ComandoPermitido(ALinha.startsWith(QLatin1Char('?')) ? ALinha.mid(1) : ALinha);
    });
    if (ASistema.ConexaoNM.isEmpty() && (retorno.Linhas.isEmpty() || !expressavel))
        return std::nullopt;
    return retorno;
}

// pkexec found no agent to ask, so the copy never ran: the program answers its own request
// itself, and only for this start. Without a way to ask, the first answer stands.
TLancamento ComAgenteProprio(IElevacao& AElevacao, const QStringList& AArgumentos, const QByteArray& AEntrada,
                             TLancamento ASemAgente)
{
    const auto agente = TServico<IAgenteAutenticacao>::Atual();
    const std::shared_ptr<void> registro = agente ? agente->Registrar() : nullptr;
    if (!registro)
        return ASemAgente;
    return AElevacao.Lancar(AArgumentos, AEntrada);
}
} // namespace

bool IsProcessElevated()
{
    const auto elevacao = TServico<IElevacao>::Atual();
    return elevacao && elevacao->ProcessoElevado();
}

TExecucaoElevada RunElevated(const QStringList& AArgumentos, const QByteArray& AEntrada)
{
    TExecucaoElevada execucao;
    if (!OnElevateProc)
    {
        execucao.Codigo = CodigoSemTratador;
        return execucao;
    }
    if (IsProcessElevated())
    {
        QByteArray entrada = AEntrada;
        QBuffer leitura(&entrada);
        QBuffer escrita(&execucao.Saida);
        leitura.open(QIODevice::ReadOnly);
        escrita.open(QIODevice::WriteOnly);
        execucao.Codigo = OnElevateProc(AArgumentos, leitura, escrita);
        return execucao;
    }
    const auto elevacao = TServico<IElevacao>::Atual();
    if (!elevacao)
    {
        execucao.Erro = TextoDoErro(ENOSYS);
        return execucao;
    }
    const QStringList argumentos = QStringList{QLatin1Char('/') + QLatin1String(ElevationSwitch)} + AArgumentos;
    TLancamento lancamento = elevacao->Lancar(argumentos, AEntrada);
    if (!lancamento.Iniciado && lancamento.SemAgente)
        lancamento = ComAgenteProprio(*elevacao, argumentos, AEntrada, std::move(lancamento));
    if (!lancamento.Iniciado)
    {
        execucao.Erro = lancamento.Erro.isEmpty() ? TextoDoErro(ENOEXEC) : lancamento.Erro;
        return execucao;
    }
    execucao.Codigo = lancamento.Codigo;
    execucao.Saida = lancamento.Saida;
    execucao.Confirmacao = lancamento.Confirmacao;
    execucao.Cancelado = lancamento.Codigo == CodigoPkexecDispensado || lancamento.Codigo == CodigoPkexecNegado
                         || lancamento.Codigo == CodigoElevacaoRecusada;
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
    // The elevated copy refuses the whole script for one line off its allow-list: a value
    // that yields one is named here, before any prompt.
    for (const QString& linha : comandos)
        if (!ComandoPermitido(linha.startsWith(QLatin1Char('?')) ? linha.mid(1) : linha))
        {
            AResultado.Mensagem = QStringLiteral("A configuração tem um valor inválido: %1").arg(linha);
            return;
        }

    const QByteArray roteiro = MensagemDoRoteiro(comandos, RetornoPara(*sistema, ANome, AApenasDns));
    const TExecucaoElevada execucao = RunElevated({SeloDoRoteiro(roteiro)}, roteiro);
    if (execucao.Cancelado || !execucao.Erro.isEmpty())
    {
        AResultado.Cancelado = execucao.Cancelado;
        AResultado.Mensagem = execucao.Erro;
        return;
    }
    AResultado.Codigo = execucao.Codigo;
    AResultado.Cancelado = execucao.Codigo == CodigoAbortado;
    const TResultadoRecebido resultado = LerResultadoDoRoteiro(execucao.Saida);
    // Without the whole result nobody can say the change was made.
    AResultado.Sucesso = execucao.Codigo == CodigoSucesso && resultado.Completo
                         && resultado.Estado == QLatin1String(ResultadoOK);
    if (execucao.Codigo == CodigoSucesso && !AResultado.Sucesso)
        AResultado.Codigo = resultado.Completo ? CodigoFalha : CodigoResultadoPerdido;
    if (resultado.Completo)
        AResultado.Mensagem = resultado.Textos.join(QLatin1Char('\n')).trimmed();
    if (AResultado.Sucesso)
        AResultado.Confirmacao = execucao.Confirmacao;
}
