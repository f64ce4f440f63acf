/*
 * Lists the language files a copy of the program can offer and reports what its installation
 * holds. IdiomasDisponiveis walks the given folders in order, loads each file into a new lexicon
 * from TLexico::DoPrograma to learn its display name, and keeps a load error instead of failing.
 * VerificarInstalacao builds on that list, adds the fonts found after CarregarFontes and the
 * icon's sizes, and returns one text line per finding. Every missing or broken item clears the
 * completeness flag.
 */
#include "shell/uInstalacao.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QStandardPaths>

#include "base/uPastasIdiomas.h"
#include "base/uTraducao.h"
#include "kit/uUIKit.h"
#include "shell/USplash.h"

QStringList PastasIdiomasPadrao()
{
    return PastasDeIdiomas(QCoreApplication::applicationDirPath(),
                           QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation));
}

QList<TIdiomaDisponivel> IdiomasDisponiveis(const QStringList& APastas)
{
    QList<TIdiomaDisponivel> achados;
    QStringList vistos;
    for (const QString& pasta : APastas)
    {
        const QFileInfoList arquivos = QDir(pasta).entryInfoList({QStringLiteral("*.lng")}, QDir::Files, QDir::Name);
        for (const QFileInfo& arquivo : arquivos)
        {
            // The first folder in APastas wins: if two folders both hold "en.lng" (or "EN.lng"),
            // only the copy found first is listed. Within a folder, files come in name order.
            if (vistos.contains(arquivo.completeBaseName(), Qt::CaseInsensitive))
                continue;
            vistos << arquivo.completeBaseName();
            // A new lexicon for each file, so one file's contents never set another's display
            // name.
            TLexico lexico = TLexico::DoPrograma();
            const QString erro = lexico.CarregarIdioma(arquivo.absoluteFilePath());
            // A file that fails keeps its error and is named by its base name, so it still appears
            // in the selector.
            achados.append({erro.isEmpty() ? lexico.NomeDoIdioma() : arquivo.completeBaseName(),
                            arquivo.absoluteFilePath(), erro});
        }
    }
    // The sort is not stable, so two languages with equal display names may come in either order.
    std::sort(achados.begin(), achados.end(), [](const TIdiomaDisponivel& A, const TIdiomaDisponivel& B) {
        return A.Nome.localeAwareCompare(B.Nome) < 0;
    });
    return achados;
}

QString VerificarInstalacao(const QStringList& APastas, bool& ACompleta)
{
    QStringList linhas;
    QStringList faltas;
    const QList<TIdiomaDisponivel> idiomas = IdiomasDisponiveis(APastas);
    for (const TIdiomaDisponivel& idioma : idiomas)
    {
        if (idioma.Erro.isEmpty())
            linhas << QStringLiteral("idioma %1 %2").arg(idioma.Nome, idioma.Arquivo);
        else
            faltas << QStringLiteral("falta idioma %1: %2").arg(idioma.Arquivo, idioma.Erro);
    }
    // No language file in any folder is a single missing line naming all searched folders.
    if (idiomas.isEmpty())
        faltas << QStringLiteral("falta idioma em %1").arg(APastas.join(u' '));

    // Fonts are loaded before the family list is read, so the built-in ones can be counted.
    CarregarFontes();
    const QStringList familias = QFontDatabase::families();
    for (const QString& familia : {QStringLiteral("Open Sans"), FonteGlifos()})
    {
        if (familias.contains(familia))
            linhas << QStringLiteral("fonte ") + familia;
        else
            faltas << QStringLiteral("falta fonte ") + familia;
    }

    QList<int> larguras;
    for (const QSize& tamanho : IconeDoAplicativo().availableSizes())
        larguras << tamanho.width();
    // Widths sorted ascending: sizes 32, 16 and 256 give "icone 16 32 256"; an icon with no sizes
    // gives "falta icone".
    std::sort(larguras.begin(), larguras.end());
    QStringList lados;
    for (int largura : std::as_const(larguras))
        lados << QString::number(largura);
    if (lados.isEmpty())
        faltas << QStringLiteral("falta icone");
    else
        linhas << QStringLiteral("icone ") + lados.join(u' ');

    ACompleta = faltas.isEmpty();
    // Found lines come first and missing ones after, each ending in a newline, the last included.
    return (linhas + faltas).join(u'\n') + u'\n';
}
