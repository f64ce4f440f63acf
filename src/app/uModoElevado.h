#pragma once

#include <exception>
#include <functional>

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
/// installed. Returns at once when the command line holds no elevation switch; otherwise
/// runs the helper mode over the standard input and output and ends the process with its
/// exit code (never returns). A standard output that is no CanalDeVolta runs nothing and
/// ends with CodigoResultadoPerdido.
void HandleElevatedLaunch(int argc, char** argv);

/// What running a script needs from the system; tests pass fakes.
struct TAmbienteRoteiro
{
    TExecutor Executar = ExecutarOculto;
    /// Whether the inventory lists an adapter with this interface name.
    std::function<bool(const QString& AInterface)> AdaptadorListado = InterfaceListada;
    /// A monotonic clock in milliseconds.
    std::function<qint64()> AgoraMs = RelogioMonotonicoMs;

    static bool InterfaceListada(const QString& AInterface);
    static qint64 RelogioMonotonicoMs();
};

/// Reads one script message sealed with ASelo from AEntrada and runs it, all or nothing:
/// a message that is refused, or any line the allow-list refuses or that names an adapter
/// the inventory does not list, runs nothing and ends with CodigoRoteiroRecusado. Otherwise
/// the lines run in order within PrazoDoRoteiroMs; a line whose turn comes later does not
/// run (CodigoPrazoEsgotado). Writes the result message to ASaida; when that fails the code
/// is CodigoResultadoPerdido, never CodigoSucesso.
int ExecutarRoteiro(QIODevice& AEntrada, QIODevice& ASaida, const QString& ASelo, const TAmbienteRoteiro& AAmbiente);
/// The handler of this program: its arguments must be exactly one, the seal (64 lowercase
/// hex digits); anything else ends with CodigoFalha and reads and runs nothing.
TTratadorElevado TratadorDoRoteiro(const TAmbienteRoteiro& AAmbiente = {});
