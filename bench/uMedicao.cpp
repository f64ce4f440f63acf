/*
 * Implements the benchmark helpers: a median by partial sort, child programs run with a wall-clock
 * bound and read back as exit code, standard output and elapsed time, reruns of this program as
 * nobody through setpriv, lookups of "nome=valor" lines in such output, and the printed figure and
 * warning lines. ExecutarComoNinguem builds on ExecutarPrograma, and ValorDaSaida reads what such
 * a rerun printed, so the unprivileged halves of a figure report back through standard output.
 */
#include "uMedicao.h"

#include <algorithm>
#include <cstdio>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include "platform/linux/uSocketsLinux.h"

// Takes the samples by value because nth_element reorders them; the caller's vector is left
// untouched.
double Mediana(std::vector<double> AAmostras)
{
    if (AAmostras.empty())
        return 0;
    const size_t meio = AAmostras.size() / 2;
    // nth_element puts at meio the element a full sort would put there, with no larger element
    // before it; for {4,1,3,2}, meio is 2 and position 2 then holds 3.
    std::nth_element(AAmostras.begin(), AAmostras.begin() + static_cast<std::ptrdiff_t>(meio), AAmostras.end());
    const double superior = AAmostras[meio];
    if (AAmostras.size() % 2 == 1)
        return superior;
    // For an even count the lower middle is the largest of the first meio elements, which
    // nth_element leaves unordered: {4,1,3,2} gives (2 + 3) / 2 = 2.5.
    const double inferior = *std::max_element(AAmostras.begin(), AAmostras.begin() + static_cast<std::ptrdiff_t>(meio));
    return (inferior + superior) / 2;
}

TSaidaPrograma ExecutarPrograma(const QString& APrograma, const QStringList& AArgumentos, int ATempoLimiteMs)
{
    TSaidaPrograma saida;
    QProcess processo;
    // The child's messages go to ours, so a failing tool explains itself.
    processo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The clock starts before start(), so DecorridoMs includes the child's start-up.
    const double inicio = RelogioMs();
    processo.start(APrograma, AArgumentos);
    // A program that cannot start within 5 s returns Codigo -1, empty output and DecorridoMs 0.
    if (!processo.waitForStarted(5000))
    {
        Avisar(APrograma + QLatin1String(": ") + processo.errorString());
        return saida;
    }
    // Closing standard input at once means a tool that reads it sees end of file instead of
    // waiting until the time limit.
    processo.closeWriteChannel();
    const bool terminou = processo.waitForFinished(ATempoLimiteMs);
    // The time is taken before any kill, so a run that times out reports about ATempoLimiteMs.
    saida.DecorridoMs = RelogioMs() - inicio;
    if (!terminou)
    {
        processo.kill();
        // The killed child is waited for before reading whatever it printed up to then.
        processo.waitForFinished(5000);
        Avisar(APrograma + QLatin1String(": tempo esgotado"));
    }
    saida.Saida = QString::fromLocal8Bit(processo.readAllStandardOutput());
    // Codigo stays -1 after a timeout or a crash, so a caller comparing it with 0 treats both as
    // failure.
    if (terminou && processo.exitStatus() == QProcess::NormalExit)
        saida.Codigo = processo.exitCode();
    return saida;
}

TSaidaPrograma ExecutarComoNinguem(const QStringList& AArgumentos, int ATempoLimiteMs)
{
    // nobody/nogroup holds no capability: only what the namespace grants everyone (ping sockets).
    const QStringList argumentos = QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                               QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath()}
                                   + AArgumentos;
    return ExecutarPrograma(QStringLiteral("setpriv"), argumentos, ATempoLimiteMs);
}

QString ValorDaSaida(const QString& ASaida, const QString& ANome)
{
    // The first line starting with "ANome=" wins; with output "ab=2\na=1" and ANome "a", the
    // result is "1", because "ab=2" does not start with "a=".
    const QString prefixo = ANome + QLatin1Char('=');
    for (const QString& linha : ASaida.split(QLatin1Char('\n')))
        if (linha.startsWith(prefixo))
            return linha.mid(prefixo.size()).trimmed();
    return {};
}

QString Medida(double AValor, const QString& AUnidade, int ACasas)
{
    return QString::number(AValor, 'f', ACasas) + QLatin1Char(' ') + AUnidade;
}

void ImprimirFigura(const QString& ANome, const QString& AMedida, double ARazao, const QString& AAncora)
{
    std::printf("bench %s: %s (%.2f x %s)\n", qUtf8Printable(ANome), qUtf8Printable(AMedida), ARazao,
                qUtf8Printable(AAncora));
    std::fflush(stdout);
}

void Avisar(const QString& ATexto)
{
    std::fprintf(stderr, "bench: %s\n", qUtf8Printable(ATexto));
}

double MemoriaResidenteMiB(qint64 APid)
{
    QFile estado(QStringLiteral("/proc/%1/status").arg(APid));
    // -1 when the /proc entry cannot be opened, as once the process has ended.
    if (!estado.open(QIODevice::ReadOnly))
        return -1;
    // Compiled once; the multiline option lets ^ match the VmRSS line anywhere in the file, and
    // the value is in kB, so 20480 kB gives 20 MiB.
    static const QRegularExpression rss(QStringLiteral("^VmRSS:\\s+(\\d+) kB"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch achado = rss.match(QString::fromLatin1(estado.readAll()));
    return achado.hasMatch() ? achado.captured(1).toDouble() / 1024 : -1;
}
