/*
 * Tests the Linux command builder and its allowlist. MontarComandos turns the detected system and
 * a target configuration into script lines. The system is either a NetworkManager connection UUID
 * or plain ip with whatever DHCP clients and resolvers it has. ComandoPermitido accepts a line
 * only when it matches one fixed form, and every built line must pass it once its '?' mark is
 * removed, while bad interface names or fields must yield lines it refuses. DividirLinha's
 * splitting rules, InterpretarComando's interface report and the LinhasMaximasRoteiro cap are
 * tested alongside.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "network/uAplicar.h"
#include "network/uComandos.h"

namespace
{
// A lowercase UUID. ComandoPermitido also takes the uppercase form, but not a connection name or a
// UUID with a short or non-hex group.
const QString Uuid = QStringLiteral("5f0c3a1e-8b2d-4c6f-9a7e-1d2b3c4d5e6f");

TConfigIP Automatica()
{
    return TConfigIP::Automatica();
}

TConfigIP Fixa(const char* AGateway, const char* ADns1, const char* ADns2)
{
    TConfigIP config;
    config.Modo = miManual;
    config.IP = QStringLiteral("192.168.0.50");
    config.Mascara = QStringLiteral("255.255.255.0");
    config.Gateway = QString::fromUtf8(AGateway);
    config.DnsAutomatico = QString::fromUtf8(ADns1).isEmpty();
    config.Dns1 = QString::fromUtf8(ADns1);
    config.Dns2 = QString::fromUtf8(ADns2);
    return config;
}

// A NetworkManager system: every line is an nmcli command on this connection UUID.
TSistemaRede ComNetworkManager()
{
    TSistemaRede sistema;
    sistema.Interface = QStringLiteral("eth0");
    sistema.ConexaoNM = Uuid;
    return sistema;
}

// The four flags say whether dhclient or udhcpc is there, and whether systemd-resolved or a plain
// resolv.conf can take DNS; the expected lines change with each.
TSistemaRede SemNetworkManager(bool ADhclient, bool AUdhcpc, bool AResolved, bool AResolvConf)
{
    TSistemaRede sistema;
    sistema.Interface = QStringLiteral("eth0");
    sistema.TemDhclient = ADhclient;
    sistema.TemUdhcpc = AUdhcpc;
    sistema.ResolvedAtivo = AResolved;
    sistema.ResolvConfArquivo = AResolvConf;
    return sistema;
}

// Marks the interface as currently on DHCP, which decides what a DNS-only return to automatic
// emits.
TSistemaRede EmDhcp(TSistemaRede ASistema)
{
    ASistema.EmDhcp = true;
    return ASistema;
}

QString SemOpcional(const QString& ALinha)
{
    return ALinha.startsWith(QLatin1Char('?')) ? ALinha.mid(1) : ALinha;
}

// The nmcli prefixes. The up line waits 45 seconds, a value the allowlist fixes, so 90 is refused.
const QString Modificar = QStringLiteral("nmcli connection modify ") + Uuid;
const QString Ativar = QStringLiteral("nmcli --wait 45 connection up ") + Uuid;
} // namespace

TEST(MontarComandos, LinhasNaOrdemEnderecoDepoisDnsEmCadaSistema)
{
    // NetworkManager cases put address and DNS in separate modify lines, add a second DNS with
    // +ipv4.dns, and end with the up line. The ip cases first stop DHCP clients and flush the
    // address, then set the new one.
    const struct
    {
        const char* Caso;
        TSistemaRede Sistema;
        TConfigIP Nova;
        bool ApenasDns;
        // Without any DHCP client, automatic mode leaves the address alone and only reverts
        // resolved DNS. A DNS-only return to automatic under a plain resolv.conf renews the whole
        // lease, since there is no per-interface DNS to revert. With no resolver that can be
        // changed, nothing is emitted.
        QStringList Esperado;
    } casos[] = {
        {"NM, tudo automático", ComNetworkManager(), Automatica(), false,
         {Modificar + " ipv4.method auto ipv4.addresses \"\" ipv4.gateway \"\"",
          Modificar + " ipv4.dns \"\" ipv4.ignore-auto-dns no", Ativar}},
        {"NM, fixo sem gateway e dois DNS", ComNetworkManager(), Fixa("", "1.1.1.1", "8.8.8.8"), false,
         {Modificar + " ipv4.method manual ipv4.addresses 192.168.0.50/24 ipv4.gateway \"\"",
          Modificar + " ipv4.dns 1.1.1.1 ipv4.ignore-auto-dns yes", Modificar + " +ipv4.dns 8.8.8.8", Ativar}},
        {"NM, fixo com gateway e DNS automático", ComNetworkManager(), Fixa("192.168.0.1", "", ""), false,
         {Modificar + " ipv4.method manual ipv4.addresses 192.168.0.50/24 ipv4.gateway 192.168.0.1",
          Modificar + " ipv4.dns \"\" ipv4.ignore-auto-dns no", Ativar}},
        {"NM, só DNS com um servidor", ComNetworkManager(), Fixa("192.168.0.1", "9.9.9.9", ""), true,
         {Modificar + " ipv4.dns 9.9.9.9 ipv4.ignore-auto-dns yes", Ativar}},
        {"ip, automático com dhclient e resolved", SemNetworkManager(true, true, true, true), Automatica(), false,
         {"@parar-dhcp eth0", "ip -4 addr flush dev eth0",
          "dhclient -4 -nw -pf /run/dhclient.eth0.pid -lf /var/lib/dhcp/dhclient.eth0.leases eth0",
          "?resolvectl revert eth0"}},
        {"ip, automático só com udhcpc e resolv.conf comum", SemNetworkManager(false, true, false, true), Automatica(),
         false,
         {"@parar-dhcp eth0", "ip -4 addr flush dev eth0",
          "busybox udhcpc -i eth0 -b -t 3 -T 2 -p /run/udhcpc.eth0.pid -s /etc/udhcpc/default.script"}},
        {"ip, automático sem cliente DHCP deixa o endereço", SemNetworkManager(false, false, true, false), Automatica(),
         false, {"?resolvectl revert eth0"}},
        {"ip, fixo sem gateway e dois DNS", SemNetworkManager(true, false, true, false), Fixa("", "1.1.1.1", "8.8.8.8"),
         false,
         {"@parar-dhcp eth0", "ip -4 addr flush dev eth0",
          "ip addr add 192.168.0.50/24 dev eth0", "?ip route del default dev eth0", "resolvectl dns eth0 1.1.1.1 8.8.8.8"}},
        {"ip, fixo com gateway e resolv.conf comum", SemNetworkManager(false, true, false, true),
         Fixa("192.168.0.1", "1.1.1.1", ""), false,
         {"@parar-dhcp eth0", "ip -4 addr flush dev eth0",
          "ip addr add 192.168.0.50/24 dev eth0", "ip route replace default via 192.168.0.1 dev eth0",
          "@resolv.conf 1.1.1.1"}},
        {"ip, só DNS com um servidor e resolved", SemNetworkManager(true, false, true, true), Fixa("", "9.9.9.9", ""),
         true, {"resolvectl dns eth0 9.9.9.9"}},
        {"ip, só DNS automático com resolv.conf comum pede a concessão de novo", EmDhcp(SemNetworkManager(true, false, false, true)),
         Automatica(), true,
         {"@parar-dhcp eth0", "ip -4 addr flush dev eth0",
          "dhclient -4 -nw -pf /run/dhclient.eth0.pid -lf /var/lib/dhcp/dhclient.eth0.leases eth0"}},
        {"ip, só DNS automático com resolved", EmDhcp(SemNetworkManager(true, false, true, true)), Automatica(), true,
         {"?resolvectl revert eth0"}},
        {"ip, sem resolvedor que se possa mudar", SemNetworkManager(false, false, false, false),
         Fixa("", "9.9.9.9", ""), true, {}},
    };
    for (const auto& caso : casos)
    {
        // Each line must also pass the allowlist once unmarked, so the builder and
        // ComandoPermitido cannot drift apart unnoticed.
        const QStringList linhas = MontarComandos(caso.Sistema, caso.Nova, caso.ApenasDns);
        EXPECT_EQ(linhas, caso.Esperado) << caso.Caso;
        for (const QString& linha : linhas)
            EXPECT_TRUE(ComandoPermitido(SemOpcional(linha))) << caso.Caso << ": " << linha.toStdString();
    }
}

TEST(MontarComandos, NuncaPassaDoLimiteDeLinhasDoRoteiro)
{
    // Every system the detection can report, every kind of change: the elevated copy's
    // line cap must leave room for the longest script the builder makes.
    int maximo = 0;
    // bits runs from 0 to 15 to cover every combination of the four flags: 1 for dhclient, 2 for
    // udhcpc, 4 for resolved and 8 for resolv.conf.
    std::vector<TSistemaRede> sistemas = {ComNetworkManager()};
    for (int bits = 0; bits < 16; ++bits)
        sistemas.push_back(SemNetworkManager(bits & 1, bits & 2, bits & 4, bits & 8));
    // Seventeen systems, five configurations and two ApenasDns values make 170 scripts.
    const TConfigIP configuracoes[] = {Automatica(), Fixa("", "", ""), Fixa("192.168.0.1", "1.1.1.1", ""),
                                       Fixa("192.168.0.1", "1.1.1.1", "8.8.8.8"), Fixa("", "1.1.1.1", "8.8.8.8")};
    for (const TSistemaRede& sistema : sistemas)
        for (const TConfigIP& nova : configuracoes)
            for (const bool apenasDns : {false, true})
                maximo = std::max(maximo, static_cast<int>(MontarComandos(sistema, nova, apenasDns).size()));
    // The longest script is 5 lines. One example is a fixed address without gateway under
    // resolved: stop DHCP, flush, add the address, delete the default route, set DNS.
    EXPECT_EQ(maximo, 5);
    // The elevated copy's line cap must stay at or above the builder's longest output.
    EXPECT_LE(maximo, LinhasMaximasRoteiro);
}

TEST(InterpretarComando, DizAInterfaceQueALinhaNomeia)
{
    const struct
    {
        QString Linha;
        QString Interface;
    } casos[] = {
        {"ip -4 addr flush dev eth0", "eth0"},
        {"dhclient -4 -nw -pf /run/dhclient.wlp2s0.pid -lf /var/lib/dhcp/dhclient.wlp2s0.leases wlp2s0", "wlp2s0"},
        {"@parar-dhcp lo", "lo"},
        {"resolvectl dns enp0s3 1.1.1.1 8.8.8.8", "enp0s3"},
        {"@resolv.conf 1.1.1.1", ""},
        {Ativar, ""},
    };
    for (const auto& caso : casos)
    {
        // interface starts as a marker, so lines that name no interface, such as resolv.conf or
        // nmcli up, prove they set it to empty.
        QString interface = "<nada>";
        ASSERT_TRUE(InterpretarComando(caso.Linha, &interface)) << caso.Linha.toStdString();
        EXPECT_EQ(interface, caso.Interface) << caso.Linha.toStdString();
    }
}

TEST(MontarComandos, CamposInvalidosGeramLinhasQueNadaExecutam)
{
    // Names with shell syntax, a leading dash, a newline, a space, a non-ASCII letter, 16
    // characters, no characters, dots only, a quote or a backtick. Whatever lines the builder
    // makes from them, none may pass.
    const QString nomes[] = {"eth0; reboot", "eth0&calc", "-eth0", "eth0\nreboot", "eth 0", "$(reboot)",
                             "placa\u00e9", "nomecomdezesseis", "", "..", "eth0\"", "`id`"};
    for (const QString& nome : nomes)
    {
        TSistemaRede sistema = SemNetworkManager(true, true, true, true);
        sistema.Interface = nome;
        for (const TConfigIP& nova : {Automatica(), Fixa("192.168.0.1", "1.1.1.1", "8.8.8.8")})
            for (const QString& linha : MontarComandos(sistema, nova, false))
                EXPECT_FALSE(ComandoPermitido(SemOpcional(linha))) << linha.toStdString();
    }

    TSistemaRede nm = ComNetworkManager();
    // A connection name in place of a UUID must make every nmcli line fail the check.
    nm.ConexaoNM = QStringLiteral("Conexão cabeada 1");
    for (const QString& linha : MontarComandos(nm, Automatica(), false))
        EXPECT_FALSE(ComandoPermitido(linha)) << linha.toStdString();

    TConfigIP invalida = Fixa("192.168.0.1", "1.1.1.1", "");
    // The IP gets "dev lo" appended and the mask is non-contiguous. Only the first line, the
    // address modify, carries these fields, so only it is checked.
    invalida.IP = QStringLiteral("192.168.0.50 dev lo");
    invalida.Mascara = QStringLiteral("255.0.255.0");
    const QStringList linhas = MontarComandos(ComNetworkManager(), invalida, false);
    EXPECT_FALSE(ComandoPermitido(linhas.first())) << linhas.first().toStdString();
}

TEST(DividirLinha, PalavrasSeparadasPorUmEspacoEAspasVaziasComoArgumentoVazio)
{
    // A bare "" word is the one quoted form taken, and it yields an empty argument. Other quoting,
    // spacing other than single spaces, shell characters, backslashes, non-ASCII and a
    // 600-character line are all refused.
    EXPECT_EQ(DividirLinha("ip route del default dev eth0"),
              (QStringList{"ip", "route", "del", "default", "dev", "eth0"}));
    const auto comVazio = DividirLinha("nmcli connection modify x ipv4.gateway \"\"");
    ASSERT_TRUE(comVazio.has_value());
    EXPECT_EQ(comVazio->size(), 6);
    EXPECT_TRUE(comVazio->last().isEmpty());

    const char* recusadas[] = {"", " ip", "ip ", "ip  route", "ip\troute", "ip \"eth0\"", "ip 'eth0'", "ip \"\"\"",
                               "ip a\\ b", "ip $(id)", "ip `id`", "ip a;b", "ip a|b", "ip a>b", "ip a\nb", "ip a\rb",
                               "ip \u00e9", "ip a*"};
    for (const char* linha : recusadas)
        EXPECT_FALSE(DividirLinha(QString::fromUtf8(linha)).has_value()) << linha;
    EXPECT_FALSE(DividirLinha(QString(600, QLatin1Char('a'))).has_value());
}

TEST(ComandoPermitido, AceitaCadaFormaComArgumentosValidos)
{
    // One example per accepted form, at its limits: /8 and /30 prefixes, interface names with
    // digits, dash, dot and underscore, an uppercase UUID, and one or two DNS servers.
    const QString aceitas[] = {
        Modificar + " ipv4.method manual ipv4.addresses 10.1.2.3/8 ipv4.gateway 10.0.0.1",
        Modificar + " ipv4.method manual ipv4.addresses 172.16.5.1/30 ipv4.gateway \"\"",
        Modificar + " ipv4.method auto ipv4.addresses \"\" ipv4.gateway \"\"",
        Modificar + " ipv4.dns 127.0.0.53 ipv4.ignore-auto-dns yes",
        Modificar + " ipv4.dns \"\" ipv4.ignore-auto-dns no",
        "nmcli connection modify 5F0C3A1E-8B2D-4C6F-9A7E-1D2B3C4D5E6F +ipv4.dns 8.8.4.4",
        Ativar,
        "ip -4 addr flush dev wlp2s0",
        "ip addr add 192.168.1.254/24 dev enp0s31f6",
        "ip route replace default via 192.168.1.1 dev br-lan.10",
        "ip route del default dev eth_0",
        "@parar-dhcp eth0",
        "dhclient -4 -nw -pf /run/dhclient.wlan0.pid -lf /var/lib/dhcp/dhclient.wlan0.leases wlan0",
        "busybox udhcpc -i eth0 -b -t 3 -T 2 -p /run/udhcpc.eth0.pid -s /etc/udhcpc/default.script",
        "resolvectl dns eth0 1.1.1.1",
        "resolvectl dns eth0 1.1.1.1 1.0.0.1",
        "resolvectl revert eth0",
        "@resolv.conf 9.9.9.9",
        "@resolv.conf 9.9.9.9 149.112.112.112",
    };
    for (const QString& linha : aceitas)
        EXPECT_TRUE(ComandoPermitido(linha)) << linha.toStdString();
}

TEST(ComandoPermitido, RecusaTudoForaDasFormas)
{
    // Grouped by reason. dhclient's pid and lease paths must embed the same interface and sit
    // under /run and /var/lib/dhcp. Stopping DHCP clients is accepted only as @parar-dhcp with one
    // plain name. In nmcli lines, an empty DNS pairs only with ignore-auto-dns no, a server only
    // with yes, method auto only with empty addresses, and manual only with an address.
    const QString recusadas[] = {
        // Another program, another letter case, a path, a shell.
        "rm -rf /", "sh -c reboot", "/usr/sbin/ip route del default dev eth0", "IP route del default dev eth0",
        "Ip -4 addr flush dev eth0", "netsh interface ipv4 set address name=x source=dhcp",
        // Shell syntax in an argument.
        "ip -4 addr flush dev eth0;reboot", "ip -4 addr flush dev $(reboot)", "ip -4 addr flush dev `id`",
        "ip -4 addr flush dev \"eth0\"", "ip -4 addr flush dev 'eth0'", "ip -4 addr flush dev eth0\nreboot",
        "ip -4 addr flush dev eth0 && reboot",
        // Interface names: leading "-", too long, non-ASCII, dots only, a path.
        "ip -4 addr flush dev -eth0", "ip -4 addr flush dev --help", "ip -4 addr flush dev nomecomdezesseis",
        "ip -4 addr flush dev eth\u00e90", "ip -4 addr flush dev \uff45th0", "ip -4 addr flush dev ..",
        "ip -4 addr flush dev ../x", "ip -4 addr flush dev eth0:1",
        // Spacing.
        " ip -4 addr flush dev eth0", "ip -4 addr flush dev eth0 ", "ip -4  addr flush dev eth0",
        // Extra or missing words.
        "ip route del default dev eth0 table 5", "ip route del default", "resolvectl dns eth0 1.1.1.1 8.8.8.8 9.9.9.9",
        "resolvectl dns eth0", "@resolv.conf", "@resolv.conf 1.1.1.1 nameserver",
        // Addresses: not canonical, prefixes out of range, network/broadcast, loopback, multicast.
        "ip addr add 010.0.0.5/24 dev eth0", "ip addr add 10.0.0.5/024 dev eth0", "ip addr add 10.0.0.5/31 dev eth0",
        "ip addr add 10.0.0.5/0 dev eth0", "ip addr add 10.0.0.5/+24 dev eth0", "ip addr add 10.0.0.5 dev eth0",
        "ip addr add 10.0.0.0/24 dev eth0", "ip addr add 10.0.0.255/24 dev eth0", "ip addr add 127.0.0.2/8 dev eth0",
        "ip addr add 224.0.0.5/4 dev eth0", "ip addr add 0.1.2.3/8 dev eth0", "ip addr add 10.0.0.5/24/1 dev eth0",
        "ip addr add \u0661.2.3.4/24 dev eth0", "ip addr add \"\" dev eth0",
        "ip route replace default via 0.0.0.0 dev eth0", "ip route replace default via 255.255.255.255 dev eth0",
        "ip route replace default via 127.0.0.1 dev eth0", "resolvectl dns eth0 0.0.0.0", "@resolv.conf 239.1.1.1",
        // Derived paths must name the same interface, and nothing else.
        "dhclient -4 -nw -pf /run/dhclient.eth1.pid -lf /var/lib/dhcp/dhclient.eth0.leases eth0",
        "dhclient -4 -nw -pf /run/dhclient.x/../../etc/passwd.pid -lf /var/lib/dhcp/dhclient.x.leases x",
        "dhclient -4 -nw -pf /tmp/dhclient.eth0.pid -lf /var/lib/dhcp/dhclient.eth0.leases eth0",
        // DHCP clients are stopped only by the copy's own search, never by a pid file or pid named here.
        "dhclient -4 -x -pf /run/dhclient.eth0.pid eth0", "busybox start-stop-daemon -K -q -o -p /run/udhcpc.eth0.pid",
        "@parar-dhcp", "@parar-dhcp -eth0", "@parar-dhcp eth0 eth1", "@parar-dhcp /proc/1", "kill -TERM 1234",
        "busybox udhcpc -i eth0 -b -t 3 -T 2 -p /run/udhcpc.eth0.pid -s /tmp/script",
        // NetworkManager: a name instead of a UUID, a UUID with a wrong group, mismatched pairs.
        "nmcli connection modify Wired ipv4.dns \"\" ipv4.ignore-auto-dns no",
        "nmcli connection modify 5f0c3a1e-8b2d-4c6f-9a7e-1d2b3c4d5e6 ipv4.dns \"\" ipv4.ignore-auto-dns no",
        "nmcli connection modify 5f0c3a1e-8b2d-4c6f-9a7e-1d2b3c4d5e6g ipv4.dns \"\" ipv4.ignore-auto-dns no",
        Modificar + " ipv4.dns \"\" ipv4.ignore-auto-dns yes", Modificar + " ipv4.dns 1.1.1.1 ipv4.ignore-auto-dns no",
        Modificar + " ipv4.method auto ipv4.addresses 10.0.0.5/24 ipv4.gateway \"\"",
        Modificar + " ipv4.method manual ipv4.addresses \"\" ipv4.gateway \"\"",
        Modificar + " ipv4.dns 1.1.1.1,8.8.8.8 ipv4.ignore-auto-dns yes",
        Modificar + " connection.autoconnect no", "nmcli --wait 90 connection up " + Uuid,
        "nmcli connection delete " + Uuid,
    };
    for (const QString& linha : recusadas)
        EXPECT_FALSE(ComandoPermitido(linha)) << linha.toStdString();
}
