#include "storage/uBanco.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace
{
const QString FormatoDataHora = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Copies the first candidate that exists; the search stops there whatever the outcome.
void MigrarCopiaAntiga(const QStringList& ACandidatos, const QString& AAlvo)
{
    for (const QString& candidato : ACandidatos)
    {
        if (!QFileInfo(candidato).isFile())
            continue;
        // QFile::copy never overwrites and writes through a temporary file, so a failed copy
        // leaves no partial database behind.
        QFile::copy(candidato, AAlvo);
        return;
    }
}
} // namespace

QString CaminhoDoBanco()
{
    const QString pastaDoPrograma = QCoreApplication::applicationDirPath();
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString pastaDados = base.isEmpty() ? QString() : base + QStringLiteral("/Talvane");
    // Older versions kept the database beside the executable. (Windows also keeps a per-user
    // virtualised copy of that folder; Linux has none.)
    const QStringList candidatos{QDir(pastaDoPrograma).filePath(QLatin1String(NomeDoBanco))};
    return CaminhoDoBanco(pastaDados, candidatos, pastaDoPrograma);
}

QString CaminhoDoBanco(const QString& APastaDados, const QStringList& ACandidatos,
                       const QString& APastaReserva)
{
    if (APastaDados.isEmpty() || !QDir().mkpath(APastaDados))
        return QDir(APastaReserva).filePath(QLatin1String(NomeDoBanco));

    const QString alvo = QDir(APastaDados).filePath(QLatin1String(NomeDoBanco));
    if (!QFileInfo::exists(alvo))
        MigrarCopiaAntiga(ACandidatos, alvo);
    return alvo;
}

QString TextoDataHora(const QDateTime& ADataHora)
{
    if (!ADataHora.isValid())
        return QString();
    return ADataHora.toLocalTime().toString(FormatoDataHora);
}

QDateTime LerDataHora(const QString& ATexto)
{
    QDateTime lida = QDateTime::fromString(ATexto.trimmed(), FormatoDataHora);
    if (!lida.isValid())
        return QDateTime();
    return lida;
}
