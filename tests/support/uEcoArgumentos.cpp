#include <cstdio>

#include "base/uArgumentos.h"

// Writes back the arguments it was started with as the program reads them, in UTF-8, each
// ended by a NUL (which no argument holds and no text mode translates).
int main(int argc, char** argv)
{
    for (const QString& argumento : ArgumentosDoProcesso(argc, argv))
    {
        const QByteArray texto = argumento.toUtf8();
        std::fwrite(texto.constData(), 1, static_cast<size_t>(texto.size()) + 1, stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
