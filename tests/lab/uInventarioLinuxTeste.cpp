/*
 * Runs the Linux adapter inventory inside the lab's client and checks each field it reports
 * against sysfs, the ip tool and the client's resolv.conf. The fixture installs a fresh Linux
 * system before each test and an empty one after, so ListarAdaptadores, BuscarAdaptador and
 * LerEstatisticas read through it only for that test. The helpers run commands in the client
 * through the lab and flag any nonzero exit code. Tests that add links, addresses, routes or DNS
 * servers undo them before their first assertion, so an early failure cannot leave the client
 * changed for the tests that follow.
 */
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "base/uServico.h"
#include "app/uSistema.h"
#include "network/uRede.h"
#include "platform/linux/uPlataformaLinux.h"
#include "uImpressaoQt.h"
#include "uLaboratorio.h"

// The adapter inventory inside the lab's client, checked against what the system's own
// tools report there.

namespace
{
std::string Var(const char* ANome)
{
    return Laboratorio().Variavel(ANome);
}

QString QVar(const char* ANome)
{
    return QString::fromStdString(Var(ANome));
}

// Runs a command in the client and fails the test when it fails.
std::string NoCliente(const std::vector<std::string>& AComando)
{
    const TSaidaComando saida = Laboratorio().ExecutarNoCliente(AComando);
    // EXPECT rather than ASSERT: a failing command is reported with its output, but the test goes
    // on and the caller still gets whatever was printed.
    EXPECT_EQ(saida.Codigo, 0) << saida.Saida;
    return saida.Saida;
}

QString Aparado(const std::string& ATexto)
{
    return QString::fromStdString(ATexto).trimmed();
}

std::string ResolvConfDoCliente()
{
    // This per-namespace path is the file that ip netns exec bind-mounts over /etc/resolv.conf, so
    // what is written here is what the client's resolver reads.
    return "/etc/netns/" + Laboratorio().Namespace("cliente") + "/resolv.conf";
}

std::string LerArquivo(const std::string& ACaminho)
{
    std::ifstream arquivo(ACaminho);
    std::stringstream conteudo;
    conteudo << arquivo.rdbuf();
    return conteudo.str();
}

// Written in place, so that every view of the file (bind mounts included) sees the change.
void EscreverArquivo(const std::string& ACaminho, const std::string& AConteudo)
{
    // Truncating keeps the same inode; replacing the file with a new one would leave the bind
    // mount showing the old contents.
    std::ofstream arquivo(ACaminho, std::ios::trunc);
    arquivo << AConteudo;
}

const TAdaptador* Achar(const TListaAdaptadores& ALista, const QString& AInterface)
{
    // Matches on Guid, not Nome, and returns the first match. The pointer points into ALista and
    // is only valid while that list lives; nullptr when nothing matches.
    for (const TAdaptador& adaptador : ALista)
        if (adaptador.Guid == AInterface)
            return &adaptador;
    return nullptr;
}

uint32_t IndiceNoCliente(const std::string& AInterface)
{
    // toUInt yields 0 when the output is not a number.
    return Aparado(NoCliente({"cat", "/sys/class/net/" + AInterface + "/ifindex"})).toUInt();
}

/// @brief Tests that read the client's adapters through the installed Linux inventory.
class InventarioLinux : public ::testing::Test
{
protected:
    // Each test gets a new Linux system, and TearDown installs an empty one so no other test reads
    // through it.
    void SetUp() override { InstalarSistema(NovoSistemaLinux()); }
    void TearDown() override { InstalarSistema({}); }
};
} // namespace

TEST_F(InventarioLinux, VeOAdaptadorDoClienteComOQueODhcpDeu)
{
    TNoCliente cliente(Laboratorio());
    const TListaAdaptadores lista = ListarAdaptadores();

    // The loopback is never listed: eth0 is the client's only adapter.
    ASSERT_EQ(lista.size(), 1u);
    const TAdaptador& eth = lista.front();
    EXPECT_EQ(eth.Nome, "eth0");
    EXPECT_EQ(eth.Guid, "eth0");
    EXPECT_EQ(eth.IfIndex, IndiceNoCliente("eth0"));
    EXPECT_EQ(eth.Tipo, TipoEthernet);
    EXPECT_TRUE(eth.Conectado);
    // sysfs prints the MAC in lowercase hex, while the inventory's MAC is expected in uppercase.
    EXPECT_EQ(eth.MAC, Aparado(NoCliente({"cat", "/sys/class/net/eth0/address"})).toUpper());
    EXPECT_EQ(eth.Mtu, Aparado(NoCliente({"cat", "/sys/class/net/eth0/mtu"})).toUInt());
    // sysfs gives the speed in Mb/s, so a link reporting 10000 is expected as 10,000,000,000 bps.
    EXPECT_EQ(eth.VelocidadeBps, Aparado(NoCliente({"cat", "/sys/class/net/eth0/speed"})).toULongLong() * 1000000);
    EXPECT_EQ(eth.Descricao, "veth");

    EXPECT_TRUE(eth.DhcpHabilitado);
    ASSERT_EQ(eth.IPs.size(), 1);
    // Compares the addresses as integers, so any address inside the DHCP pool passes.
    EXPECT_GE(IPParaInteiro(eth.IP()), IPParaInteiro(QVar("LAN_DHCP_INICIO")));
    EXPECT_LE(IPParaInteiro(eth.IP()), IPParaInteiro(QVar("LAN_DHCP_FIM")));
    EXPECT_EQ(eth.Prefixo, 24);
    EXPECT_EQ(eth.Mascara(), "255.255.255.0");
    EXPECT_EQ(eth.Gateway, QVar("LAN_ROTEADOR"));
    EXPECT_EQ(eth.Dns, QStringList{QVar("LAN_ROTEADOR")});
    EXPECT_FALSE(eth.DnsManual);
    EXPECT_TRUE(eth.Config().Igual(TConfigIP::Automatica()));

    // The awk prints "address/prefix" and cut keeps only the address, leaving the bare link-local
    // address.
    const QString ipv6 = Aparado(NoCliente({"sh", "-c", "ip -6 -o addr show dev eth0 scope link | awk '{print $4}' | cut -d/ -f1"}));
    EXPECT_EQ(eth.IPv6, ipv6);
}

TEST_F(InventarioLinux, EnderecoFixoPostoAMaoApareceComoManual)
{
    TNoCliente cliente(Laboratorio());
    const TListaAdaptadores antes = ListarAdaptadores();
    ASSERT_EQ(antes.size(), 1u);
    // The leased address is saved so the client can be put back on it afterwards.
    const std::string dinamico = antes.front().IP().toStdString();
    const std::string roteador = Var("LAN_ROTEADOR");
    const std::string resolvConf = ResolvConfDoCliente();
    const std::string servidoresAntes = LerArquivo(resolvConf);
    const std::string fixo = "192.168.15.60";

    NoCliente({"ip", "addr", "flush", "dev", "eth0"});
    NoCliente({"ip", "addr", "add", fixo + "/24", "dev", "eth0"});
    // proto static, and an address with no lifetimes, stand in contrast to the restore below,
    // which uses proto dhcp and 43200-second lifetimes; the check of devolvido confirms those
    // bring back the automatic view.
    NoCliente({"ip", "route", "replace", "default", "via", roteador, "dev", "eth0", "proto", "static"});
    EscreverArquivo(resolvConf, "nameserver 1.1.1.1\nnameserver 9.9.9.9\n");

    // Read once while the fixed setup is in place. The restore runs before any ASSERT, so an early
    // return cannot leave the client on the fixed address.
    const auto depois = BuscarAdaptador(QStringLiteral("eth0"));

    // Back to the lease as the DHCP client had applied it, for the tests that follow.
    NoCliente({"ip", "addr", "flush", "dev", "eth0"});
    NoCliente({"ip", "addr", "add", dinamico + "/24", "dev", "eth0", "valid_lft", "43200", "preferred_lft", "43200"});
    NoCliente({"ip", "route", "replace", "default", "via", roteador, "dev", "eth0", "proto", "dhcp"});
    EscreverArquivo(resolvConf, servidoresAntes);

    ASSERT_TRUE(depois.has_value());
    EXPECT_FALSE(depois->DhcpHabilitado);
    EXPECT_EQ(depois->IPs, QStringList{QString::fromStdString(fixo)});
    EXPECT_EQ(depois->Prefixo, 24);
    EXPECT_EQ(depois->Gateway, QString::fromStdString(roteador));
    EXPECT_EQ(depois->Dns, QStringList({"1.1.1.1", "9.9.9.9"}));
    EXPECT_TRUE(depois->DnsManual);
    const TConfigIP config = depois->Config();
    EXPECT_EQ(config.Modo, miManual);
    EXPECT_FALSE(config.DnsAutomatico);
    EXPECT_EQ(config.Dns1, "1.1.1.1");
    EXPECT_EQ(config.Dns2, "9.9.9.9");

    // Read again after the restore to show that the inventory follows the client's current state
    // and does not keep an earlier reading.
    const auto devolvido = BuscarAdaptador(QStringLiteral("eth0"));
    ASSERT_TRUE(devolvido.has_value());
    EXPECT_TRUE(devolvido->DhcpHabilitado);
    EXPECT_EQ(devolvido->IP().toStdString(), dinamico);
    EXPECT_FALSE(devolvido->DnsManual);
}

TEST_F(InventarioLinux, PreferidoEhOQueLevaARotaParaAInternet)
{
    TNoCliente cliente(Laboratorio());
    // A second link with a default route of its own whose name sorts first. Every link of
    // the client is virtual, so its peer is listed too although it carries no route.
    NoCliente({"ip", "link", "add", "aaa0", "type", "veth", "peer", "name", "aaa1"});
    NoCliente({"ip", "link", "set", "aaa0", "up"});
    NoCliente({"ip", "link", "set", "aaa1", "up"});
    NoCliente({"ip", "addr", "add", "10.99.0.2/24", "dev", "aaa0"});
    NoCliente({"ip", "route", "add", "default", "via", "10.99.0.1", "dev", "aaa0", "metric", "500"});

    const TListaAdaptadores lista = ListarAdaptadores();
    const QString preferido = AdaptadorPreferido(lista);
    const auto rotaInternet = NovoInventarioLinux()->InterfaceDaRota(QStringLiteral("8.8.8.8"));
    const auto rotaLocal = NovoInventarioLinux()->InterfaceDaRota(QStringLiteral("10.99.0.7"));
    const uint32_t indiceEth0 = IndiceNoCliente("eth0");
    const uint32_t indiceAaa0 = IndiceNoCliente("aaa0");
    // Deleting one end of a veth pair also removes its peer and the routes through it, so this
    // single step restores the client before the checks.
    NoCliente({"ip", "link", "del", "aaa0"});

    // aaa0, aaa1 and eth0.
    ASSERT_EQ(lista.size(), 3u);
    EXPECT_EQ(lista.front().Nome, "aaa0");
    EXPECT_NE(Achar(lista, QStringLiteral("aaa1")), nullptr);
    EXPECT_EQ(preferido, "eth0");
    EXPECT_EQ(rotaInternet, indiceEth0);
    EXPECT_EQ(rotaLocal, indiceAaa0);
}

TEST_F(InventarioLinux, RotaParaDestinoInvalidoOuSemCaminho)
{
    TNoCliente cliente(Laboratorio());
    const auto inventario = NovoInventarioLinux();
    // Empty text, a name, three octets, an address with a trailing newline and an octet above 255
    // must all give no interface.
    for (const char* destino : {"", "nao-e-ip", "8.8.8", "::1\n", "300.1.1.1"})
        EXPECT_FALSE(inventario->InterfaceDaRota(QString::fromLatin1(destino)).has_value()) << destino;
    // IPv6 has no route out of the client: only its loopback answers.
    EXPECT_FALSE(inventario->InterfaceDaRota(QStringLiteral("2001:db8::1")).has_value());
    EXPECT_TRUE(inventario->InterfaceDaRota(QStringLiteral("::1")).has_value());
}

TEST_F(InventarioLinux, EstatisticasContamOTrafego)
{
    TNoCliente cliente(Laboratorio());
    const uint32_t indice = IndiceNoCliente("eth0");
    const TEstatisticasPlaca antes = LerEstatisticas(indice);
    // Three echoes with a 1000-byte payload each, so at least 3000 bytes go out and, since the
    // replies are the same size, at least 3000 come back.
    NoCliente({"ping", "-c", "3", "-i", "0.2", "-s", "1000", Var("LAN_ROTEADOR")});
    const TEstatisticasPlaca depois = LerEstatisticas(indice);

    ASSERT_TRUE(antes.Valido);
    ASSERT_TRUE(depois.Valido);
    EXPECT_GE(depois.BytesEnviados, antes.BytesEnviados + 3000);
    EXPECT_GE(depois.BytesRecebidos, antes.BytesRecebidos + 3000);
    EXPECT_EQ(depois.Erros, 0u);
    // Index 0 and an index that no interface has both give an invalid reading.
    EXPECT_FALSE(LerEstatisticas(0).Valido);
    EXPECT_FALSE(LerEstatisticas(987654).Valido);
}

TEST_F(InventarioLinux, SysfsDeOutroNamespaceNaoEngana)
{
    // A thread that enters only the client's network namespace still sees the /sys of
    // where it came from, which may hold an unrelated "eth0" (a real card, say).
    const std::string ns = Laboratorio().Namespace("cliente");
    TListaAdaptadores lista;
    bool entrou = false;
    // setns changes only the calling thread, so the switch happens on a throwaway thread. entrou
    // and lista are read only after join.
    std::thread([&] {
        const int rede = open(("/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC);
        entrou = rede >= 0 && setns(rede, CLONE_NEWNET) == 0;
        if (rede >= 0)
            close(rede);
        // The thread's mount namespace, and so its /sys, is still the test process's. The checks
        // pass only if Ler reports the client's veth eth0 and its gateway.
        if (entrou)
            lista = NovoInventarioLinux()->Ler();
    }).join();

    ASSERT_TRUE(entrou);
    ASSERT_EQ(lista.size(), 1u);
    EXPECT_EQ(lista.front().Guid, "eth0");
    EXPECT_EQ(lista.front().Tipo, TipoEthernet);
    EXPECT_EQ(lista.front().Descricao, "veth");
    EXPECT_EQ(lista.front().Gateway, QVar("LAN_ROTEADOR"));
}
