#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>
#include <QStringList>

#include "network/uComandos.h"
#include "network/uRede.h"

// Applying a configuration: the caller writes a script of command lines into a private
// folder and starts this program again as root (pkexec); that copy runs the allowed lines
// and writes a result file next to the script. Running as root already, the script runs
// in this process.

// Exit codes of the elevated copy, all in one place. Only 8 bits of an exit status reach
// the waiting process, and pkexec itself answers 126 (prompt dismissed) and 127 (not
// authorised, or pkexec failed); 128 + n means "killed by signal n". So the copy's own
// codes stay within 0..CodigoProprioMaximo and anything else it would return becomes
// CodigoFalha.
inline constexpr int CodigoSucesso = 0;
inline constexpr int CodigoRoteiroAusente = 2;
inline constexpr int CodigoSemElevacao = 5;
inline constexpr int CodigoFalha = 31;
inline constexpr int CodigoSemTratador = 70;   // no handler in OnElevateProc (EX_SOFTWARE)
inline constexpr int CodigoAbortado = 75;      // the handler aborted; nothing was done (EX_TEMPFAIL)
inline constexpr int CodigoPkexecDispensado = 126;
inline constexpr int CodigoPkexecNegado = 127;
inline constexpr int CodigoProprioMaximo = 125;
// Never an exit status: what the runner reports for a command that outlived its time.
inline constexpr int CodigoAindaRodando = 259;

/// The outcome of AplicarConfiguracao.
struct TResultadoAplicar
{
    bool Sucesso = false;
    /// The user refused the administrator prompt.
    bool Cancelado = false;
    /// The output of the commands that failed, or the system's error text; may be empty.
    QString Mensagem;
};

/// Marks the elevated copy's command line, written after "/" (or "-"), any letter case.
inline constexpr const char* ElevationSwitch = "{6D1F2A4C-93B7-4E58-A0C2-7F3E91B5D846}";

/// The function the elevated copy runs: it takes the arguments after the program name, the
/// elevation switch left out, and returns the exit code.
using TTratadorElevado = std::function<int(const QStringList& AArgumentos)>;
/// Set once at start-up, before HandleElevatedLaunch and before any worker runs.
extern TTratadorElevado OnElevateProc;

/// How starting the elevated copy went: its exit code, or why it could not start.
struct TLancamento
{
    bool Iniciado = false;
    int Codigo = CodigoFalha;
    /// The system's text when it did not start; what the launcher itself said otherwise.
    QString Erro;
};

/// @brief Runs this program with administrator rights; the platform layer implements it.
class IElevacao
{
public:
    virtual ~IElevacao() = default;
    virtual bool ProcessoElevado() = 0;
    /// Starts this program's own executable as root with AArgumentos (no shell) and waits
    /// for it without limit: the user may take long at the prompt.
    virtual TLancamento Lancar(const QStringList& AArgumentos) = 0;
};

/// @brief Tells how the system manages an adapter; the platform layer implements it.
class IDescricaoRede
{
public:
    virtual ~IDescricaoRede() = default;
    /// The system around the adapter named ANome (any letter case); none when absent.
    virtual std::optional<TSistemaRede> Descrever(const QString& ANome) = 0;
};

/// Installed once at start-up (the platform's), or by tests.
void InstalarElevacao(std::shared_ptr<IElevacao> AElevacao);
void InstalarDescricaoRede(std::shared_ptr<IDescricaoRede> ADescricao);

bool IsProcessElevated();

/// How an elevated run ended.
struct TExecucaoElevada
{
    int Codigo = CodigoFalha;
    /// The user refused the prompt (pkexec's own codes).
    bool Cancelado = false;
    /// Why the copy could not run; empty when it ran.
    QString Erro;
};

/// Runs OnElevateProc with AArgumentos as root: in this process when already elevated,
/// otherwise in a new copy started through the installed IElevacao, each argument passed
/// on as it is.
TExecucaoElevada RunElevated(const QStringList& AArgumentos);

/// The user's private folder for scripts: $XDG_RUNTIME_DIR/talvane, else the user's
/// cache folder joined with "talvane"; created with mode 0700 and owned by this user.
/// Empty when no such folder can be had.
QString PastaDeTrabalho();
/// The result file of the script at ARoteiro.
QString NomeDoResultado(const QString& ARoteiro);

/// Applies ANova to the adapter named ANome (only its DNS servers with AApenasDns) and
/// blocks until the elevated copy has ended: never call it on the user-interface thread.
void AplicarConfiguracao(const QString& ANome, const TConfigIP& ANova, TResultadoAplicar& AResultado, bool AApenasDns);

/// @brief The script as the elevated copy opens it. Its folder must belong to the user who
/// asked for the change (pkexec's PKEXEC_UID, else the real user) and be writable by nobody
/// else; the script must be a regular file, not a link, owned by that user or root. The
/// folder stays open from reading the script to writing the result, so swapping folders or
/// planting links in between changes nothing.
class TRoteiroSeguro
{
public:
    enum TEstado
    {
        erLido,
        erAusente,
        erRecusado
    };

    explicit TRoteiroSeguro(const QString& ACaminho);
    ~TRoteiroSeguro();
    TRoteiroSeguro(const TRoteiroSeguro&) = delete;
    TRoteiroSeguro& operator=(const TRoteiroSeguro&) = delete;

    TEstado Estado() const { return FEstado; }
    /// The script's lines, byte-order mark and line ends removed.
    const QStringList& Linhas() const { return FLinhas; }
    /// Creates the result file (never over an existing one) and hands it to the user.
    bool EscreverResultado(const QStringList& ALinhas);

private:
    int FPasta = -1;
    unsigned FUsuario = 0;
    unsigned FGrupo = 0;
    QString FNome;
    TEstado FEstado = erRecusado;
    QStringList FLinhas;
};
