/*
 * Runs the elevated copy's allowed commands on Linux. ExecutarOculto picks the two in-process
 * operations (resolver rewrite, DHCP stop) by the first word; for any other word it finds the
 * program with LocalizarPrograma and runs it under QProcess with a fixed PATH, empty input and a
 * clamped time limit. ReescreverResolvConf reads and rewrites the file through one descriptor,
 * with NovoResolvConf building the new text, and TExecutorLinux only forwards to ExecutarOculto.
 */
#include "platform/linux/uExecutorLinux.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "network/uAplicar.h"
#include "platform/linux/uClientesDhcpLinux.h"

namespace
{
// A file of exactly this size is read in full; one byte more makes LerTudo stop with EFBIG, so the
// file is left as it was.
constexpr qint64 TamanhoMaximoResolvConf = 64 * 1024;
// A DHCP client asked to end gets this long before it is killed.
constexpr int EsperaFimDhcpMs = 5000;

QString TextoDoErro(int AErro)
{
    return QString::fromLocal8Bit(std::strerror(AErro));
}

// Closes a descriptor when the scope ends.
struct TDescritor
{
    int Fd = -1;
    ~TDescritor()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
};

// Returns 0 or an errno value.
int LerTudo(int AFd, QByteArray& AConteudo)
{
    char bloco[4096];
    for (;;)
    {
        const ssize_t lidos = ::read(AFd, bloco, sizeof bloco);
        // An interrupted read is retried, and end of file (0 bytes) ends the loop with success.
        if (lidos < 0 && errno == EINTR)
            continue;
        if (lidos < 0)
            return errno;
        if (lidos == 0)
            return 0;
        AConteudo.append(bloco, lidos);
        if (AConteudo.size() > TamanhoMaximoResolvConf)
            return EFBIG;
    }
}

bool EscreverTudo(int AFd, const QByteArray& AConteudo)
{
    qsizetype feito = 0;
    while (feito < AConteudo.size())
    {
        const ssize_t escritos = ::write(AFd, AConteudo.constData() + feito, static_cast<size_t>(AConteudo.size() - feito));
        if (escritos < 0 && errno == EINTR)
            continue;
        // A write that returns 0 also counts as failure, so the loop cannot spin without progress.
        if (escritos <= 0)
            return false;
        feito += escritos;
    }
    return true;
}

QByteArray NovoResolvConf(const QByteArray& AAntigo, const QStringList& AServidores)
{
    QByteArray novo;
    for (const QByteArray& linha : AAntigo.split('\n'))
    {
        const QByteArray palavras = linha.simplified();
        if (palavras.isEmpty() || palavras.startsWith("nameserver ") || palavras == "nameserver")
            continue;
        novo += linha + '\n';
    }
    for (const QString& servidor : AServidores)
        novo += "nameserver " + servidor.toLatin1() + '\n';
    return novo;
}
} // namespace

QString LocalizarPrograma(const QString& ANome)
{
    // Only a bare name is looked up, so no path or relative name can reach outside the four
    // folders.
    if (ANome.isEmpty() || ANome.contains(QLatin1Char('/')) || ANome.startsWith(QLatin1Char('.')))
        return {};
    // The folders are tried in this order and the first file that passes the checks wins.
    static const char* const pastas[] = {"/usr/sbin", "/usr/bin", "/sbin", "/bin"};
    for (const char* pasta : pastas)
    {
        const QString caminho = QLatin1String(pasta) + QLatin1Char('/') + ANome;
        struct stat info{};
        if (::stat(caminho.toLocal8Bit().constData(), &info) != 0)
            continue;
        // stat follows links, so these checks apply to the file a link points to.
        const bool confiavel = S_ISREG(info.st_mode) && info.st_uid == 0 && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0
                               && (info.st_mode & S_IXUSR) != 0;
        if (confiavel)
            return caminho;
    }
    return {};
}

int ExecutarOculto(const QStringList& APalavras, int ALimiteMs, QString& ASaida)
{
    ASaida.clear();
    if (APalavras.isEmpty())
        return CodigoFalha;
    if (APalavras.first() == QLatin1String(OperacaoResolvConf))
        return ReescreverResolvConf(QLatin1String(CaminhoResolvConf), APalavras.mid(1), ASaida);
    if (APalavras.first() == QLatin1String(OperacaoPararDhcp))
        return PararClientesDhcp(APalavras.value(1), std::clamp(ALimiteMs, 0, EsperaFimDhcpMs), ASaida);

    const QString programa = LocalizarPrograma(APalavras.first());
    if (programa.isEmpty())
    {
        ASaida = APalavras.first() + QStringLiteral(": programa não encontrado");
        return CodigoFalha;
    }
    QProcess processo;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("PATH"), QStringLiteral("/usr/sbin:/usr/bin:/sbin:/bin"));
    processo.setProcessEnvironment(ambiente);
    processo.setProcessChannelMode(QProcess::MergedChannels);
    processo.setStandardInputFile(QProcess::nullDevice());
    processo.start(programa, APalavras.mid(1));
    // The same clamped limit is used once for starting and once for finishing, so the whole wait
    // can reach twice it.
    const int limite = std::clamp(ALimiteMs, 0, LimiteComandoMs);
    if (!processo.waitForStarted(limite))
    {
        ASaida = processo.errorString();
        return CodigoFalha;
    }
    // On time-out the program is killed and reaped, and this code is returned with whatever output
    // it had printed.
    int codigo = CodigoAindaRodando;
    if (processo.waitForFinished(limite))
        codigo = processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : CodigoFalha;
    else
    {
        processo.kill();
        processo.waitForFinished(-1);
    }
    ASaida = QString::fromLocal8Bit(processo.readAll()).trimmed();
    return codigo;
}

int ReescreverResolvConf(const QString& ACaminho, const QStringList& AServidores, QString& ASaida)
{
    ASaida.clear();
    // One or two servers, each checked by ServidorDnsValido.
    bool servidoresValidos = !AServidores.isEmpty() && AServidores.size() <= 2;
    for (const QString& servidor : AServidores)
        servidoresValidos = servidoresValidos && ServidorDnsValido(servidor);
    if (!servidoresValidos)
    {
        ASaida = TextoDoErro(EINVAL);
        return EINVAL;
    }

    TDescritor arquivo;
    // O_NOFOLLOW makes open fail on a link, and O_NONBLOCK keeps open from hanging on a FIFO,
    // which the S_ISREG check then refuses.
    arquivo.Fd = ::open(ACaminho.toLocal8Bit().constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat info{};
    int erro = 0;
    if (arquivo.Fd < 0 || ::fstat(arquivo.Fd, &info) != 0)
        erro = errno;
    else if (!S_ISREG(info.st_mode))
        erro = EINVAL;
    QByteArray antigo;
    if (erro == 0)
        erro = LerTudo(arquivo.Fd, antigo);
    if (erro == 0)
    {
        const QByteArray novo = NovoResolvConf(antigo, AServidores);
        // errno is cleared so that a failed write that set no errno is reported as EIO.
        errno = 0;
        // The file is truncated only after the new text is written, so it never stands empty, and
        // the old text's longer tail is cut.
        if (::lseek(arquivo.Fd, 0, SEEK_SET) != 0 || !EscreverTudo(arquivo.Fd, novo) || ::ftruncate(arquivo.Fd, novo.size()) != 0)
            erro = errno != 0 ? errno : EIO;
    }
    if (erro != 0)
        ASaida = ACaminho + QStringLiteral(": ") + TextoDoErro(erro);
    return erro;
}

int TExecutorLinux::Executar(const QStringList& APalavras, int ALimiteMs, QString& ASaida)
{
    return ExecutarOculto(APalavras, ALimiteMs, ASaida);
}
