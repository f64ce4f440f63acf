/*
 * Builds the Linux desktop launcher as Desktop Entry text and writes it to a desktop folder.
 * TextoDoAtalho passes every free-text value through EscaparValor and the program path through
 * ArgumentoExec, which quotes it for Exec before the same string escaping. CriarAtalho checks the
 * folder, writes atomically, makes the file executable, then asks gio to mark it trusted; failures
 * come back as translated messages.
 */
#include "app/uAtalho.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include "base/uTraducao.h"

namespace
{

// A value of type string: no line break may end the entry early or add a key.
QString EscaparValor(const QString& AValor)
{
    QString resultado;
    for (const QChar c : AValor)
    {
        switch (c.unicode())
        {
        case u'\\':
            resultado += QLatin1String("\\\\");
            break;
        case u'\n':
            resultado += QLatin1String("\\n");
            break;
        case u'\r':
            resultado += QLatin1String("\\r");
            break;
        case u'\t':
            resultado += QLatin1String("\\t");
            break;
        default:
            resultado += c;
        }
    }
    // A reader drops a leading space, so only the first character becomes \s and later spaces
    // stay: "  a" is written as "\s a".
    if (resultado.startsWith(u' '))
        resultado.replace(0, 1, QLatin1String("\\s"));
    return resultado;
}

// GNOME's desktop runs a launcher only once it is marked trusted; elsewhere the mark is
// unknown and harmless. Best effort: the launcher is written either way.
void MarcarComoConfiavel(const QString& AArquivo)
{
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty())
        return;
    QProcess processo;
    processo.start(gio, {QStringLiteral("set"), AArquivo, QStringLiteral("metadata::trusted"), QStringLiteral("true")});
    // Waits at most one second for gio; a hung process is killed and reaped within one more, so
    // the caller blocks about two seconds at worst.
    if (!processo.waitForFinished(1000))
    {
        processo.kill();
        processo.waitForFinished(1000);
    }
}

} // namespace

QString ArgumentoExec(const QString& AArgumento)
{
    // Percent signs are doubled so a path holding %f is not taken as a field code. Quoting then
    // backslash-escapes the four characters still special inside double quotes, and EscaparValor
    // doubles those backslashes again: a"b ends up as "a\\"b" in the file.
    const QString semCodigos = QString(AArgumento).replace(u'%', QLatin1String("%%"));
    QString citado = QStringLiteral("\"");
    for (const QChar c : semCodigos)
    {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            citado += u'\\';
        citado += c;
    }
    citado += u'"';
    return EscaparValor(citado);
}

QString TextoDoAtalho(const TAtalho& AAtalho)
{
    QString texto = QStringLiteral("[Desktop Entry]\n"
                                   "Type=Application\n"
                                   "Version=1.0\n");
    texto += QStringLiteral("Name=%1\n").arg(EscaparValor(AAtalho.Nome.trimmed()));
    if (!AAtalho.Comentario.isEmpty())
        texto += QStringLiteral("Comment=%1\n").arg(EscaparValor(AAtalho.Comentario.trimmed()));
    texto += QStringLiteral("Exec=%1\n").arg(ArgumentoExec(AAtalho.Programa));
    texto += QStringLiteral("Path=%1\n").arg(EscaparValor(QFileInfo(AAtalho.Programa).absolutePath()));
    texto += QStringLiteral("Icon=%1\n").arg(EscaparValor(AAtalho.Icone));
    texto += QStringLiteral("Terminal=false\n"
                            "Categories=Network;Utility;\n");
    return texto;
}

QString CriarAtalho(const TAtalho& AAtalho, const QString& APasta)
{
    if (APasta.isEmpty() || !QFileInfo(APasta).isDir())
        return Preencher(
            Traduzir(QStringLiteral("Não foi possível criar o atalho: a pasta da área de trabalho %s não existe.")),
            {QDir::toNativeSeparators(APasta)});

    const QString caminho = QDir(APasta).filePath(QLatin1String(NomeArquivoAtalho));
    QSaveFile arquivo(caminho);
    // The chain stops at the first failing step, and commit replaces an existing launcher only
    // after all was written, so a failed write leaves the old file untouched.
    const bool gravado = arquivo.open(QIODevice::WriteOnly) && arquivo.write(TextoDoAtalho(AAtalho).toUtf8()) >= 0 &&
                         arquivo.commit();
    constexpr QFile::Permissions Executavel = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    if (!gravado || !QFile::setPermissions(caminho, Executavel))
        return Preencher(Traduzir(QStringLiteral("Não foi possível gravar o arquivo %s.")),
                         {QDir::toNativeSeparators(caminho)});
    // Its outcome is ignored: the launcher counts as created even when gio is missing or fails.
    MarcarComoConfiavel(caminho);
    return {};
}
