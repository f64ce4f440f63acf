/*
 * Finds the DHCP clients of one interface by reading each numbered folder of a proc tree. The
 * folder must be root's and share this process's network namespace, and its command line must
 * parse as dhclient, udhcpc or dhcpcd (directly or as a busybox applet) managing that interface.
 * PararClientesDhcp opens a pidfd for each client found, repeats those checks, sends SIGTERM and
 * then SIGKILL after the time-out, and waits on the descriptor for the process to end. It stops at
 * the first failure and describes the outcome in ASaida.
 */
#include "platform/linux/uClientesDhcpLinux.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{
// Longer command lines are cut at 16 KiB, and their last arguments are lost.
constexpr qint64 TamanhoMaximoCmdline = 16 * 1024;
// What a client still running is given after SIGKILL to be gone.
constexpr int EsperaAposMatarMs = 2000;

// Names are compared after the folder part of the path has been removed.
const QStringList Programas = {QStringLiteral("dhclient"), QStringLiteral("udhcpc"), QStringLiteral("dhcpcd")};

// dhclient's and dhcpcd's options that take a value: that value is never the interface.
bool OpcaoComValor(const QString& APrograma, const QString& AOpcao)
{
    static const QStringList dhclient = {"-pf", "-lf", "-cf", "-sf", "-s", "-g", "-p", "-e", "--decline-wait-time"};
    static const QStringList dhcpcd = {"-c", "-e", "-f", "-h", "-i", "-j", "-l", "-m", "-o", "-O", "-Q", "-r", "-s",
                                       "-S", "-t", "-u", "-v", "-y", "-z", "-C", "-F", "-I", "-X"};
    // Every program other than dhclient uses the dhcpcd list; udhcpc never gets here, because it
    // is parsed by InterfaceUdhcpc.
    return (APrograma == QLatin1String("dhclient") ? dhclient : dhcpcd).contains(AOpcao);
}

// The interface udhcpc names with -i, -iIF, --interface IF or --interface=IF.
QString InterfaceUdhcpc(const QStringList& AArgumentos)
{
    for (qsizetype i = 0; i < AArgumentos.size(); ++i)
    {
        const QString& argumento = AArgumentos[i];
        // The first matching argument wins. A trailing "-i" has no next argument and falls to the
        // prefix branch below, which yields an empty name.
        if ((argumento == QLatin1String("-i") || argumento == QLatin1String("--interface")) && i + 1 < AArgumentos.size())
            return AArgumentos[i + 1];
        if (argumento.startsWith(QLatin1String("--interface=")))
            return argumento.mid(12);
        // Example: "-ieth1" gives "eth1".
        if (argumento.startsWith(QLatin1String("-i")) && !argumento.startsWith(QLatin1String("--")))
            return argumento.mid(2);
    }
    // udhcpc's own default.
    return QStringLiteral("eth0");
}

// The interfaces dhclient or dhcpcd names as plain arguments.
QStringList InterfacesNomeadas(const QString& APrograma, const QStringList& AArgumentos)
{
    QStringList interfaces;
    for (qsizetype i = 0; i < AArgumentos.size(); ++i)
    {
        // Every dash argument is an option, and those in OpcaoComValor also consume the next one.
        // For example, dhclient "-pf /run/x.pid eth0" gives ["eth0"].
        if (AArgumentos[i].startsWith(QLatin1Char('-')))
        {
            if (OpcaoComValor(APrograma, AArgumentos[i]))
                ++i;
            continue;
        }
        interfaces << AArgumentos[i];
    }
    return interfaces;
}

// The program name and its arguments, busybox's applet taken as the program.
QString Programa(const QStringList& AArgv, QStringList& AArgumentos)
{
    if (AArgv.isEmpty())
        return {};
    // dhcpcd rewrites its command line into a title: "dhcpcd: eth0 [ip4]", or
    // "dhcpcd: [manager] [ip4] [ip6]" when it manages every interface.
    if (AArgv.first().startsWith(QLatin1String("dhcpcd: ")))
    {
        // Example: "dhcpcd: eth0 [ip4]" leaves ["eth0"], while "dhcpcd: [manager] [ip4] [ip6]"
        // leaves an empty list, which ClienteDaInterface and GerenciaTodas read as all interfaces.
        const QStringList palavras = AArgv.first().mid(8).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        AArgumentos.clear();
        for (const QString& palavra : palavras)
            if (!palavra.startsWith(QLatin1Char('[')))
                AArgumentos << palavra;
        return QStringLiteral("dhcpcd");
    }
    // For busybox the applet is the next argument. For example, "busybox udhcpc -i eth0" gives
    // "udhcpc" with ["-i", "eth0"].
    QString nome = QFileInfo(AArgv.first()).fileName();
    AArgumentos = AArgv.mid(1);
    if (nome == QLatin1String("busybox") && !AArgumentos.isEmpty())
        nome = QFileInfo(AArgumentos.takeFirst()).fileName();
    // A name outside Programas gives empty, which ClienteDaInterface takes as "not a DHCP client".
    return Programas.contains(nome) ? nome : QString();
}

QStringList LerArgv(const QString& APasta)
{
    QFile arquivo(APasta + QStringLiteral("/cmdline"));
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    QByteArray conteudo = arquivo.read(TamanhoMaximoCmdline);
    // The trailing NUL is dropped so the split adds no empty last argument.
    if (conteudo.endsWith('\0'))
        conteudo.chop(1);
    QStringList argv;
    for (const QByteArray& parte : conteudo.split('\0'))
        argv << QString::fromLocal8Bit(parte);
    // Empty content (such as a kernel thread's) gives an empty list rather than one empty
    // argument.
    return conteudo.isEmpty() ? QStringList() : argv;
}

// A client in another network namespace (a container, another lab) configures another
// interface that merely has the same name.
bool MesmaRede(const QString& APasta)
{
    struct stat dele{};
    struct stat nossa{};
    // Namespaces are compared by device and inode of the ns/net entries; a failed stat on either
    // side counts as a different network.
    return ::stat(QFile::encodeName(APasta + QStringLiteral("/ns/net")).constData(), &dele) == 0
           && ::stat("/proc/self/ns/net", &nossa) == 0 && dele.st_ino == nossa.st_ino && dele.st_dev == nossa.st_dev;
}

bool DeRoot(const QString& APasta)
{
    struct stat info{};
    // The owner of the /proc/PID folder stands for the process's owner.
    return ::stat(QFile::encodeName(APasta).constData(), &info) == 0 && info.st_uid == 0;
}

// dhcpcd with no interface named manages every one.
bool GerenciaTodas(const QStringList& AArgv)
{
    QStringList argumentos;
    // Parses argv again and reports true only for dhcpcd with no interface named.
    return Programa(AArgv, argumentos) == QLatin1String("dhcpcd")
           && InterfacesNomeadas(QStringLiteral("dhcpcd"), argumentos).isEmpty();
}

int AbrirProcesso(qint64 APid)
{
    // Returns a negative value when the process is gone or the call fails.
    return static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(APid), 0));
}

bool SinalizarProcesso(int APidfd, int ASinal)
{
    // The signal goes through the descriptor, so it can only reach the process that was opened.
    return ::syscall(SYS_pidfd_send_signal, APidfd, ASinal, nullptr, 0) == 0;
}

// A process descriptor becomes readable once the process has ended.
bool Terminou(int APidfd, int ALimiteMs)
{
    pollfd espera{APidfd, POLLIN, 0};
    int pronto = 0;
    // Each retry after EINTR waits the full limit again, so an interrupted wait can exceed
    // ALimiteMs.
    do
        pronto = ::poll(&espera, 1, ALimiteMs);
    while (pronto < 0 && errno == EINTR);
    return pronto > 0;
}
} // namespace

bool ClienteDaInterface(const QStringList& AArgv, const QString& AInterface, QString* APrograma)
{
    QStringList argumentos;
    const QString programa = Programa(AArgv, argumentos);
    if (programa.isEmpty())
        return false;
    bool daInterface = false;
    if (programa == QLatin1String("udhcpc"))
        daInterface = InterfaceUdhcpc(argumentos) == AInterface;
    else
    {
        const QStringList interfaces = InterfacesNomeadas(programa, argumentos);
        // A dhcpcd naming no interface counts for every interface.
        daInterface = interfaces.contains(AInterface) || (programa == QLatin1String("dhcpcd") && interfaces.isEmpty());
    }
    if (daInterface && APrograma)
        *APrograma = programa;
    return daInterface;
}

QList<TClienteDhcp> ClientesDhcpDaInterface(const QString& AInterface, const QString& ARaizProc)
{
    QList<TClienteDhcp> clientes;
    const QStringList pids = QDir(ARaizProc).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& nome : pids)
    {
        bool numero = false;
        const qint64 pid = nome.toLongLong(&numero);
        const QString pasta = ARaizProc + QLatin1Char('/') + nome;
        TClienteDhcp cliente;
        // The cheap checks on the pid folder come before the command line is read and parsed.
        if (!numero || pid <= 0 || !DeRoot(pasta) || !MesmaRede(pasta)
            || !ClienteDaInterface(LerArgv(pasta), AInterface, &cliente.Programa))
            continue;
        cliente.Pid = pid;
        clientes << cliente;
    }
    return clientes;
}

int PararClientesDhcp(const QString& AInterface, int ALimiteMs, QString& ASaida)
{
    ASaida.clear();
    QStringList feitos;
    for (const TClienteDhcp& cliente : ClientesDhcpDaInterface(AInterface))
    {
        // A process that ended between the listing and this call is skipped without error.
        const int pidfd = AbrirProcesso(cliente.Pid);
        if (pidfd < 0)
            continue; // already gone
        const QString pasta = QStringLiteral("/proc/%1").arg(cliente.Pid);
        // Checked again now that the descriptor pins this very process.
        const QStringList argv = LerArgv(pasta);
        int erro = 0;
        // A process that no longer passes is skipped quietly, not counted as a failure.
        if (!DeRoot(pasta) || !MesmaRede(pasta) || !ClienteDaInterface(argv, AInterface))
        {
            ::close(pidfd);
            continue;
        }
        if (GerenciaTodas(argv))
        {
            ASaida = QStringLiteral("dhcpcd (%1) gerencia todas as placas de rede e segue rodando").arg(cliente.Pid);
            // The call returns right after this. Clients not yet reached keep running, and those
            // already stopped are not listed in ASaida.
            erro = EBUSY;
        }
        else if (!SinalizarProcesso(pidfd, SIGTERM))
            erro = errno == ESRCH ? 0 : errno;
        else if (!Terminou(pidfd, ALimiteMs) && SinalizarProcesso(pidfd, SIGKILL) && !Terminou(pidfd, EsperaAposMatarMs))
            erro = ETIMEDOUT;
        else
            feitos << QStringLiteral("%1 (%2)").arg(cliente.Programa).arg(cliente.Pid);
        ::close(pidfd);
        if (erro != 0)
        {
            // A message already set, the dhcpcd one, is kept; otherwise the message names the
            // program, pid and strerror text.
            if (ASaida.isEmpty())
                ASaida = QStringLiteral("%1 (%2): %3").arg(cliente.Programa).arg(cliente.Pid).arg(QString::fromLocal8Bit(std::strerror(erro)));
            return erro;
        }
    }
    // Example: "parado: dhclient (812), udhcpc (903)". It is empty when nothing was stopped.
    ASaida = feitos.isEmpty() ? QString() : QStringLiteral("parado: ") + feitos.join(QStringLiteral(", "));
    return 0;
}
