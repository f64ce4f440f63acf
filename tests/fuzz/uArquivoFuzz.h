#pragma once

#include <cstddef>
#include <cstdint>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// The readers under test take a file name: each input is written to a file of a private
// folder, in memory when the system has /dev/shm, so a run costs no disk writes.
inline QString PastaDoFuzz()
{
    static QTemporaryDir pasta(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/talvane-fuzz-XXXXXX")
                                                                          : QDir::tempPath() + QStringLiteral("/talvane-fuzz-XXXXXX"));
    return pasta.path();
}

inline QString ArquivoComAEntrada(const char* ANome, const uint8_t* AData, size_t ATamanho)
{
    const QString caminho = PastaDoFuzz() + QLatin1Char('/') + QLatin1String(ANome);
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        arquivo.write(reinterpret_cast<const char*>(AData), static_cast<qint64>(ATamanho)) != static_cast<qint64>(ATamanho))
        std::abort();
    return caminho;
}
