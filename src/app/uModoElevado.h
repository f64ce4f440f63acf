#pragma once

#include <exception>

#include <QString>
#include <QStringList>

#include "app/uElevacao.h"
#include "network/uComandos.h"

// The elevated helper mode: the same executable, started as root with the elevation
// switch, runs the command script named by the one argument after it and ends with an
// exit code, without any window and before anything needs a display.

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
/// AArgumentos without the first elevation switch; a repeated switch stays in.
int CodigoDoModoElevado(const QStringList& AArgumentos);

/// Call first thing in main(), after OnElevateProc and the platform's elevation are
/// installed. Returns at once when the command line holds no elevation switch; otherwise
/// runs the helper mode and ends the process with its exit code (never returns).
void HandleElevatedLaunch(int argc, char** argv);

/// Runs the allowed lines of the script at ARoteiro (taken as it is) with AExecutar and
/// writes the result file next to it. Returns CodigoSucesso, CodigoRoteiroAusente or
/// CodigoFalha.
int ExecutarRoteiro(const QString& ARoteiro, const TExecutor& AExecutar);
/// The handler of this program: its arguments must be exactly one, the script's path;
/// anything else ends with CodigoFalha and runs nothing. Tests pass a fake executor.
TTratadorElevado TratadorDoRoteiro(const TExecutor& AExecutar = ExecutarOculto);
