#pragma once

#include <exception>

#include <QString>
#include <QStringList>

#include "network/uComandos.h"

// The elevated helper mode: the same executable, started as root with the elevation
// switch, runs the command script named on its command line and ends with an exit code,
// without any window and before anything needs a display.

/// Raised by a handler to stop quietly; the helper then ends with CodigoAbortado.
class TAbortado : public std::exception
{
};

/// True for "/" or "-" followed by ElevationSwitch, in any letter case.
bool EhChaveElevacao(const QString& AArgumento);

/// The handler's text from the arguments after the program name: every elevation switch
/// left out, an argument holding a space put back in double quotes (a quote inside
/// doubled), joined by single spaces and trimmed.
QString ArgumentoDoTratador(const QStringList& AArgumentos);

/// The exit code of the helper whose arguments (after the program name) are AArgumentos:
/// CodigoSemElevacao when not elevated, CodigoSemTratador when OnElevateProc is empty,
/// else the handler's code; CodigoAbortado when it raises TAbortado and CodigoFalha for any
/// other exception or a code that does not fit the helper's own range.
int CodigoDoModoElevado(const QStringList& AArgumentos);

/// Call first thing in main(), after OnElevateProc and the platform's elevation are
/// installed. Returns at once when the command line holds no elevation switch; otherwise
/// runs the helper mode and ends the process with its exit code (never returns).
void HandleElevatedLaunch(int argc, char** argv);

/// The handler of this program: runs the allowed lines of the script named by AArgs (its
/// path, possibly in double quotes) and writes the result file next to it. Returns
/// CodigoSucesso, CodigoRoteiroAusente or CodigoFalha.
int ExecutarRoteiro(const QString& AArgs);
/// The same with the given executor for each allowed command (tests pass fakes).
int ExecutarRoteiro(const QString& AArgs, const TExecutor& AExecutar);
