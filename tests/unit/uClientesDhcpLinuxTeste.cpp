#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/linux/uClientesDhcpLinux.h"
#include "uImpressaoQt.h"

TEST(ClienteDaInterface, ReconheceCadaClienteEAInterfaceQueEleNomeia)
{
    const struct
    {
        QStringList Argv;
        const char* Programa; // nullptr: not a client of eth0
    } casos[] = {
        {{"dhclient", "-4", "-nw", "-pf", "/run/dhclient.eth0.pid", "-lf", "/var/lib/dhcp/dhclient.eth0.leases", "eth0"},
         "dhclient"},
        {{"/sbin/dhclient", "-pf", "/run/meu.pid", "-lf", "/tmp/x.leases", "-sf", "/lab/hook", "eth0"}, "dhclient"},
        {{"dhclient", "-v", "eth1", "eth0"}, "dhclient"},
        // The interface's name as an option's value is not the interface.
        {{"dhclient", "-pf", "eth0", "eth1"}, nullptr},
        {{"dhclient", "eth1"}, nullptr},
        {{"udhcpc", "-i", "eth0", "-p", "/run/outro.pid"}, "udhcpc"},
        {{"busybox", "udhcpc", "-b", "-ieth0"}, "udhcpc"},
        {{"/bin/busybox", "udhcpc", "--interface=eth0"}, "udhcpc"},
        {{"udhcpc", "--interface", "eth0"}, "udhcpc"},
        // udhcpc with no interface named takes eth0.
        {{"udhcpc", "-b"}, "udhcpc"},
        {{"udhcpc", "-i", "eth1"}, nullptr},
        {{"busybox", "start-stop-daemon", "-K", "eth0"}, nullptr},
        {{"dhcpcd", "-b", "eth0"}, "dhcpcd"},
        {{"dhcpcd: eth0 [ip4]"}, "dhcpcd"},
        {{"dhcpcd: eth1 [ip4]"}, nullptr},
        // A dhcpcd that manages every interface counts for each.
        {{"dhcpcd", "-b"}, "dhcpcd"},
        {{"dhcpcd: [manager] [ip4] [ip6]"}, "dhcpcd"},
        {{"sleep", "eth0"}, nullptr},
        {{"/home/x/dhclient.sh", "eth0"}, nullptr},
        {{}, nullptr},
    };
    for (const auto& caso : casos)
    {
        QString programa;
        const bool eh = ClienteDaInterface(caso.Argv, QStringLiteral("eth0"), &programa);
        EXPECT_EQ(eh, caso.Programa != nullptr) << caso.Argv.join(' ').toStdString();
        if (caso.Programa)
        {
            EXPECT_EQ(programa, caso.Programa) << caso.Argv.join(' ').toStdString();
        }
    }
}

namespace
{
/// A process of the fake folder, in this network namespace or, with ARedeDe, in that of
/// the real process ARedeDe.
void CriarProcesso(const QDir& ARaiz, const QString& APid, const QByteArray& ACmdline, const QString& ARedeDe = "self")
{
    ASSERT_TRUE(ARaiz.mkpath(APid + QStringLiteral("/ns")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/%1/ns/net").arg(ARedeDe), ARaiz.filePath(APid + QStringLiteral("/ns/net"))));
    QFile arquivo(ARaiz.filePath(APid + QStringLiteral("/cmdline")));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(ACmdline);
}
} // namespace

TEST(ClientesDhcpDaInterface, SoProcessosDeRootQueGerenciamAInterface)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root owns the folders a root process has";
    QTemporaryDir pasta;
    const QDir raiz(pasta.path());
    CriarProcesso(raiz, "101", QByteArray("dhclient\0-pf\0/run/lab.pid\0eth0\0", 30));
    CriarProcesso(raiz, "102", QByteArray("udhcpc\0-i\0eth1\0", 16));
    CriarProcesso(raiz, "103", QByteArray("busybox\0udhcpc\0-i\0eth0\0", 24));
    CriarProcesso(raiz, "104", QByteArray("dhclient\0eth0\0", 14));
    CriarProcesso(raiz, "105", "dhcpcd: eth0 [ip4]");
    CriarProcesso(raiz, "abc", QByteArray("dhclient\0eth0\0", 14));
    CriarProcesso(raiz, "106", QByteArray("bash\0eth0\0", 10));
    // The same name in another network namespace is another interface (the test runs in a
    // namespace of its own; process 1 is outside it).
    CriarProcesso(raiz, "107", QByteArray("dhclient\0eth0\0", 14), "1");
    // Another user's "dhclient" is anyone's program under that name.
    ASSERT_EQ(::chown(QFile::encodeName(raiz.filePath("104")).constData(), 65534, 65534), 0);

    QStringList achados;
    for (const TClienteDhcp& cliente : ClientesDhcpDaInterface("eth0", pasta.path()))
        achados << QStringLiteral("%1 %2").arg(cliente.Pid).arg(cliente.Programa);
    achados.sort();
    EXPECT_EQ(achados, (QStringList{"101 dhclient", "103 udhcpc", "105 dhcpcd"}));
}

namespace
{
/// A stand-in DHCP client: a process whose command line reads like AArgv and that only
/// waits, run as root or, with AUsuario, as that user id.
std::unique_ptr<QProcess> ClienteFalso(const QString& ANome, const QStringList& AArgumentos, int AUsuario = 0)
{
    auto processo = std::make_unique<QProcess>();
    QStringList palavras;
    if (AUsuario != 0)
        palavras << "setpriv" << QStringLiteral("--reuid=%1").arg(AUsuario) << QStringLiteral("--regid=%1").arg(AUsuario)
                 << "--clear-groups";
    palavras << "bash" << "-c" << "exec -a \"$0\" /usr/bin/python3 -c 'import time; time.sleep(30)' \"$@\"" << ANome << AArgumentos;
    processo->start(palavras.takeFirst(), palavras);
    EXPECT_TRUE(processo->waitForStarted(5000));
    return processo;
}

// Polls ACondicao every 20 ms for at most ALimiteMs.
bool AguardarAte(const std::function<bool()>& ACondicao, int ALimiteMs)
{
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(ALimiteMs);
    while (!ACondicao())
    {
        if (std::chrono::steady_clock::now() > limite)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool ComLinhaDeComando(const QProcess& AProcesso, const QString& ANome)
{
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(AProcesso.processId()));
    return cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().startsWith(ANome.toLatin1() + '\0');
}
} // namespace

TEST(PararClientesDhcp, ParaTodosOsDaInterfaceENadaMais)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "stopping root's DHCP clients needs root";
    const QString interface = QStringLiteral("tvx%1").arg(::getpid() % 100000);
    auto dhclient = ClienteFalso("dhclient", {"-pf", "/tmp/nenhum.pid", interface});
    auto udhcpc = ClienteFalso("udhcpc", {"-i", interface});
    auto outraPlaca = ClienteFalso("dhclient", {interface + "b"});
    auto deOutroUsuario = ClienteFalso("dhclient", {interface}, 65534);
    for (QProcess* processo : {dhclient.get(), udhcpc.get(), outraPlaca.get(), deOutroUsuario.get()})
        ASSERT_TRUE(AguardarAte([processo] { return ComLinhaDeComando(*processo, "dhclient")
                                                    || ComLinhaDeComando(*processo, "udhcpc"); },
                                5000));

    EXPECT_EQ(ClientesDhcpDaInterface(interface).size(), 2);
    QString saida;
    EXPECT_EQ(PararClientesDhcp(interface, 2000, saida), 0) << saida.toStdString();
    EXPECT_TRUE(saida.startsWith("parado: ")) << saida.toStdString();
    EXPECT_TRUE(dhclient->waitForFinished(2000));
    EXPECT_TRUE(udhcpc->waitForFinished(2000));
    EXPECT_EQ(outraPlaca->state(), QProcess::Running);
    EXPECT_EQ(deOutroUsuario->state(), QProcess::Running);
    EXPECT_TRUE(ClientesDhcpDaInterface(interface).isEmpty());
    // Nothing left: nothing to do, and that is no failure.
    EXPECT_EQ(PararClientesDhcp(interface, 2000, saida), 0);
    EXPECT_TRUE(saida.isEmpty());

    for (QProcess* processo : {outraPlaca.get(), deOutroUsuario.get()})
    {
        processo->kill();
        processo->waitForFinished(2000);
    }
}
