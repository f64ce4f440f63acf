#pragma once

#include <QStringList>

/// The arguments the process was started with, after the program's name, as the user gave
/// them: for the moments before an application object exists. Windows hands main() its
/// arguments in the ANSI code page, which loses every character it cannot hold, so there
/// they come from the process's wide command line and argc/argv are not read.
QStringList ArgumentosDoProcesso(int argc, char** argv);
