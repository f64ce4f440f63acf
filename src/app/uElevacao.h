#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "network/uAplicar.h"
#include "network/uComandos.h"
#include "network/uRede.h"

class QIODevice;

// Running work as root and applying a configuration through it, over the channel that
// network/uAplicar.h describes.

/// The outcome of AplicarConfiguracao.
struct TResultadoAplicar
{
    bool Sucesso = false;
    /// The user refused the administrator prompt.
    bool Cancelado = false;
    /// The output of the commands that failed, or the system's error text; may be empty.
    QString Mensagem;
    /// The elevated copy's exit code; CodigoFalha when it never ran.
    int Codigo = CodigoFalha;
    /// The copy that waits to keep the change: confirm once the user has seen the outcome.
    std::shared_ptr<IConfirmacaoPendente> Confirmacao = nullptr;
};

/// The function the elevated copy runs: it takes the arguments after the program name, the
/// elevation switch left out, reads what the program sent from AEntrada, writes its answer
/// to ASaida and returns the exit code.
using TTratadorElevado = std::function<int(const QStringList& AArgumentos, QIODevice& AEntrada, QIODevice& ASaida)>;
/// Set once at start-up, before HandleElevatedLaunch and before any worker runs.
extern TTratadorElevado OnElevateProc;

/// How starting the elevated copy went: its exit code, or why it could not start.
struct TLancamento
{
    bool Iniciado = false;
    int Codigo = CodigoFalha;
    /// The system's text when it did not start; what the launcher itself said otherwise.
    QString Erro;
    /// What the copy wrote to its standard output, at most TamanhoMaximoRoteiro bytes.
    QByteArray Saida;
    /// Set when the copy, its OK result written, still runs: it waits for the confirmation.
    std::shared_ptr<IConfirmacaoPendente> Confirmacao = nullptr;
    /// It did not start because no authentication agent answers for this session.
    bool SemAgente = false;
};

/// @brief Runs this program with administrator rights; the platform layer implements it.
class IElevacao
{
public:
    virtual ~IElevacao() = default;
    virtual bool ProcessoElevado() = 0;
    /// Starts this program's own executable as root with AArgumentos (no shell), writes
    /// AEntrada to its standard input, and waits without limit (the user may take long at
    /// the prompt) until the copy has ended, or has written a whole OK result and still
    /// runs: its input then stays open in TLancamento::Confirmacao.
    virtual TLancamento Lancar(const QStringList& AArgumentos, const QByteArray& AEntrada) = 0;
};

/// @brief Tells how the system manages an adapter; the platform layer implements it.
class IDescricaoRede
{
public:
    virtual ~IDescricaoRede() = default;
    /// The system around the adapter named ANome (any letter case); none when absent.
    virtual std::optional<TSistemaRede> Descrever(const QString& ANome) = 0;
};

bool IsProcessElevated();

/// How an elevated run ended.
struct TExecucaoElevada
{
    int Codigo = CodigoFalha;
    /// The user refused the prompt (pkexec's own codes, or CodigoElevacaoRecusada).
    bool Cancelado = false;
    /// Why the copy could not run; empty when it ran.
    QString Erro;
    /// What the handler wrote for the program.
    QByteArray Saida;
    std::shared_ptr<IConfirmacaoPendente> Confirmacao = nullptr;
};

/// Runs OnElevateProc with AArgumentos as root, AEntrada as what it reads: in this process
/// when already elevated, otherwise in a new copy started through the installed IElevacao,
/// each argument passed on as it is. Where no authentication agent runs, the copy is
/// started once more with the installed IAgenteAutenticacao answering its request.
TExecucaoElevada RunElevated(const QStringList& AArgumentos, const QByteArray& AEntrada = {});

/// Applies ANova to the adapter named ANome (only its DNS servers with AApenasDns) and
/// blocks until the elevated copy has ended or waits for the confirmation: never call it on
/// the user-interface thread. A separate copy is told how to put the adapter's present
/// configuration back, which it does unless AResultado.Confirmacao is confirmed in time.
void AplicarConfiguracao(const QString& ANome, const TConfigIP& ANova, TResultadoAplicar& AResultado, bool AApenasDns);
