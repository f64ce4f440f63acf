/*
 * Returns the arguments the process got after its own name as a QStringList. On Windows they are
 * split from the wide command line; elsewhere argv is decoded with the local 8-bit encoding.
 */
#include "base/uArgumentos.h"

#ifdef Q_OS_WIN
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <shellapi.h>

QStringList ArgumentosDoProcesso(int, char**)
{
    QStringList argumentos;
    int quantos = 0;
    LPWSTR* lista = ::CommandLineToArgvW(::GetCommandLineW(), &quantos);
    if (!lista)
        return argumentos;
    // Starts at 1 to skip the program's own name, as the other platform does.
    for (int i = 1; i < quantos; ++i)
        argumentos << QString::fromWCharArray(lista[i]);
    ::LocalFree(lista);
    return argumentos;
}
#else
QStringList ArgumentosDoProcesso(int argc, char** argv)
{
    QStringList argumentos;
    for (int i = 1; i < argc; ++i)
        argumentos << QString::fromLocal8Bit(argv[i]);
    return argumentos;
}
#endif
