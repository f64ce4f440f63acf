/*
 * Builds the ordered list of folders where language files are searched for. The candidates come
 * from the program folder and then from each data folder. Each path is cleaned, and only its first
 * occurrence is kept, so the search order survives.
 */
#include "base/uPastasIdiomas.h"

#include <QDir>

QStringList PastasDeIdiomas(const QString& APastaDoPrograma, const QStringList& APastasDeDados)
{
    const QDir programa(APastaDoPrograma);
    QStringList candidatas{programa.filePath(QStringLiteral("LANGS")),
                           programa.filePath(QStringLiteral("../share/talvane/LANGS"))};
    for (const QString& dados : APastasDeDados)
        candidatas << QDir(dados).filePath(QStringLiteral("talvane/LANGS"));
    QStringList pastas;
    for (const QString& candidata : std::as_const(candidatas))
    {
        const QString limpa = QDir::cleanPath(candidata);
        // Paths are compared after cleaning, so two spellings of one folder collapse into the
        // earlier slot.
        if (!pastas.contains(limpa))
            pastas << limpa;
    }
    return pastas;
}
