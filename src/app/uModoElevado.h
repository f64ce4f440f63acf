#pragma once

#include <exception>
#include <functional>
#include <memory>

#include <QString>
#include <QStringList>

#include "app/uElevacao.h"
#include "network/uComandos.h"

// The elevated helper mode: the same executable, started as root with the elevation
// switch and the script's seal, reads the script message on its standard input, runs it
// and answers on its standard output (network/uAplicar.h), without any window and before
// anything needs a display.

/// Raised by a handler to stop quietly; the helper then ends with CodigoAbortado.
class TAbortado : public std::exception
{
};

/// True for "/" or "-" followed by ElevationSwitch, in any letter case.
bool EhChaveElevacao(const QString& AArgumento);

/// The exit code of the helper whose arguments (after the program name) are AArgumentos:
/// CodigoSemElevacao when not elevated, CodigoSemTratador when OnElevateProc is empty,
/// else the handler's code; CodigoAbortado when it raises TAbortado and CodigoFalha for any
/// other exception or a code that does not fit the helper's own range. The handler gets
/// AArgumentos without the first elevation switch (a repeated switch stays in), and the
/// two devices as they are.
int CodigoDoModoElevado(const QStringList& AArgumentos, QIODevice& AEntrada, QIODevice& ASaida);

/// Whether the descriptor ADescritor leads to a pipe or a socket: a result written there
/// reaches the process that waits for it and nothing else.
bool CanalDeVolta(int ADescritor);

/// Call first thing in main(), after OnElevateProc and the platform's elevation are
/// installed, with the process's arguments after the program's name (ArgumentosDoProcesso)
/// and main()'s own argc and argv for the application object the helper needs. Returns at
/// once when AArgumentos hold no elevation switch; otherwise runs the helper mode over the
/// standard input and output and ends the process with its exit code (never returns). A
/// standard output that is no CanalDeVolta runs nothing and ends with CodigoResultadoPerdido.
void HandleElevatedLaunch(const QStringList& AArgumentos, int argc, char** argv);

/// @brief A snapshot of one adapter's configuration that the system itself puts back after
/// a time unless it is dropped first; the platform layer implements it.
class IPontoDeRetorno
{
public:
    virtual ~IPontoDeRetorno() = default;
    /// Takes the snapshot of AInterface, restored by the system by itself after ASegundos;
    /// empty when the system keeps none for it (nothing that could manages the adapter).
    virtual QString Criar(const QString& AInterface, int ASegundos) = 0;
    /// Puts the snapshot APonto back now; true when it was.
    virtual bool Restaurar(const QString& APonto) = 0;
    /// Keeps the configuration as it is and drops APonto.
    virtual void Descartar(const QString& APonto) = 0;
};

/// What running a script needs from the system; tests pass fakes.
struct TAmbienteRoteiro
{
    TExecutor Executar = ExecutorInstalado;
    /// Whether the inventory lists an adapter the lines name so (InterfaceDoAdaptador).
    std::function<bool(const QString& AInterface)> AdaptadorListado = InterfaceListada;
    /// Whether AConexao (a UUID) is the NetworkManager connection of an adapter the
    /// inventory lists.
    std::function<bool(const QString& AConexao)> ConexaoListada = ConexaoDeAdaptador;
    /// A monotonic clock in milliseconds.
    std::function<qint64()> AgoraMs = RelogioMonotonicoMs;
    /// Whether a line, or the end, can be read from AEntrada within ALimiteMs.
    std::function<bool(QIODevice& AEntrada, int ALimiteMs)> AguardarEntrada = EntradaPronta;
    /// The system's snapshots, asked when a change needs them; none where it keeps none.
    std::function<std::shared_ptr<IPontoDeRetorno>()> Retorno = PontoInstalado;

    /// The system's runner; without one every command fails and says so.
    static int ExecutorInstalado(const QStringList& APalavras, int ALimiteMs, QString& ASaida);
    static bool InterfaceListada(const QString& AInterface);
    static bool ConexaoDeAdaptador(const QString& AConexao);
    static qint64 RelogioMonotonicoMs();
    /// Waits on the descriptor of a file device; any other device is read at once.
    static bool EntradaPronta(QIODevice& AEntrada, int ALimiteMs);
    static std::shared_ptr<IPontoDeRetorno> PontoInstalado();
};

/// Reads one script message sealed with ASelo from AEntrada and runs it, all or nothing:
/// a message that is refused, or any line the allow-list refuses or that names an adapter
/// the inventory does not list (or a NetworkManager connection that is none of theirs), runs nothing and ends with CodigoRoteiroRecusado. Otherwise
/// the lines run in order within PrazoDoRoteiroMs; a line whose turn comes later does not
/// run (CodigoPrazoEsgotado). Writes the result message to ASaida; when that fails the code
/// is CodigoResultadoPerdido, never CodigoSucesso. With a return section, an OK result is
/// kept only when the confirmation follows on AEntrada in time; otherwise the previous
/// configuration comes back and the code is CodigoRetornado (network/uAplicar.h).
int ExecutarRoteiro(QIODevice& AEntrada, QIODevice& ASaida, const QString& ASelo, const TAmbienteRoteiro& AAmbiente);
/// The handler of this program: its arguments must be exactly one, the seal (64 lowercase
/// hex digits); anything else ends with CodigoFalha and reads and runs nothing.
TTratadorElevado TratadorDoRoteiro(const TAmbienteRoteiro& AAmbiente = {});
