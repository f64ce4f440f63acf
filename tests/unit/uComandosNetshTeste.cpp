/*
 * Tests the netsh dialect of command building. MontarComandosNetsh turns a configuration into
 * netsh lines, InterpretarComandoNetsh splits a line into words only when it matches an accepted
 * form, and IndiceInterfaceValido checks the adapter index. Lines the builder marks optional start
 * with '?', which the tests strip before parsing, so every built line must also pass the parser
 * and name adapter 12. The last test checks that the generic functions follow netsh on Windows
 * builds and the other dialect elsewhere.
 */
#include <gtest/gtest.h>

#include "network/uComandos.h"
#include "network/uComandosNetsh.h"

namespace
{
// Shared prefixes of the expected lines. The adapter is named by its numeric index 12, the only
// form of name= the parser accepts.
const QString Endereco = QStringLiteral("netsh interface ipv4 set address name=12");
const QString Dns = QStringLiteral("netsh interface ipv4 set dnsservers name=12");
const QString MaisDns = QStringLiteral("netsh interface ipv4 add dnsservers name=12");

// Only Interface is set, and the netsh lines name the adapter by this value.
TSistemaRede Sistema()
{
    TSistemaRede sistema;
    sistema.Interface = QStringLiteral("12");
    return sistema;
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

// Removes the '?' that marks a line as optional, leaving the bare command for the parser.
QString SemOpcional(const QString& ALinha)
{
    return ALinha.startsWith(QLatin1Char('?')) ? ALinha.mid(1) : ALinha;
}
} // namespace

TEST(MontarComandosNetsh, EnderecoAntesDoDnsComOpcionaisMarcados)
{
    struct TCaso
    {
        const char* Nome;
        TConfigIP Config;
        bool ApenasDns;
        QStringList Linhas;
    };
    // Each case fixes the exact lines and their order: address before DNS, a second DNS added with
    // index=2, gateway=none when Gateway is empty, and gwmetric=1 when it is set. DHCP fallbacks
    // carry '?'. With ApenasDns only DNS lines appear, and an empty Dns1 there gives the DNS-only
    // fallback to DHCP.
    const TCaso casos[] = {
        {"tudo automático", TConfigIP::Automatica(), false,
         {"?" + Endereco + " source=dhcp", "?" + Dns + " source=dhcp"}},
        {"fixo com gateway e dois DNS", Fixa("192.168.0.1", "1.1.1.1", "8.8.8.8"), false,
         {Endereco + " source=static address=192.168.0.50 mask=255.255.255.0 gateway=192.168.0.1 gwmetric=1",
          Dns + " source=static address=1.1.1.1 register=primary validate=no",
          MaisDns + " address=8.8.8.8 index=2 validate=no"}},
        {"fixo sem gateway, DNS do roteador", Fixa("", "", ""), false,
         {Endereco + " source=static address=192.168.0.50 mask=255.255.255.0 gateway=none",
          "?" + Dns + " source=dhcp"}},
        {"só um DNS", Fixa("192.168.0.1", "9.9.9.9", ""), true,
         {Dns + " source=static address=9.9.9.9 register=primary validate=no"}},
        {"só o DNS volta ao automático", Fixa("192.168.0.1", "", ""), true, {"?" + Dns + " source=dhcp"}},
    };
    for (const TCaso& caso : casos)
    {
        const QStringList linhas = MontarComandosNetsh(Sistema(), caso.Config, caso.ApenasDns);
        EXPECT_EQ(linhas, caso.Linhas) << caso.Nome;
        // Every built line, once unmarked, must parse back word for word into the same text, start
        // with netsh and report adapter 12. This keeps the builder from emitting a line the parser
        // would refuse.
        for (const QString& linha : linhas)
        {
            QString interface;
            const auto palavras = InterpretarComandoNetsh(SemOpcional(linha), &interface);
            ASSERT_TRUE(palavras.has_value()) << linha.toStdString();
            EXPECT_EQ(palavras->first(), "netsh");
            EXPECT_EQ(palavras->join(QLatin1Char(' ')), SemOpcional(linha));
            EXPECT_EQ(interface, "12");
        }
    }
}

TEST(InterpretarComandoNetsh, AceitaOsLimitesDeCadaArgumento)
{
    const QString aceitas[] = {
        "netsh interface ipv4 set address name=4294967295 source=dhcp",
        Endereco + " source=static address=10.0.0.1 mask=255.0.0.0 gateway=none",
        Endereco + " source=static address=10.0.0.2 mask=255.255.255.252 gateway=10.0.0.1 gwmetric=1",
        Endereco + " source=static address=128.0.0.1 mask=128.0.0.0 gateway=none",
        Dns + " source=static address=127.0.0.1 register=primary validate=no",
        MaisDns + " address=223.255.255.255 index=2 validate=no",
    };
    for (const QString& linha : aceitas)
        EXPECT_TRUE(InterpretarComandoNetsh(linha).has_value()) << linha.toStdString();
}

TEST(InterpretarComandoNetsh, RecusaNomesArgumentosEFormasForaDaLista)
{
    // Refused by form, not by outcome. This covers names other than a plain decimal index, any
    // change of spacing or letter case, non-canonical or reserved addresses, masks that are
    // non-contiguous or outside 1 to 30 bits, and network or broadcast hosts. It also covers
    // gwmetric without a gateway or with a value other than 1, missing register or validate, an
    // index other than 2, other netsh verbs, empty input and an overlong line.
    const QString recusadas[] = {
        // The adapter only by its index.
        "netsh interface ipv4 set address name=\"Ethernet\" source=dhcp",
        "netsh interface ipv4 set address name=Ethernet source=dhcp",
        "netsh interface ipv4 set address name=012 source=dhcp",
        "netsh interface ipv4 set address name=0 source=dhcp",
        "netsh interface ipv4 set address name=4294967296 source=dhcp",
        "netsh interface ipv4 set address name= source=dhcp",
        "netsh interface ipv4 set address name=12&calc source=dhcp",
        "netsh interface ipv4 set address 12 source=dhcp",
        // Splitting: single spaces only, nothing around, exact letter case.
        " " + Endereco + " source=dhcp",
        Endereco + " source=dhcp ",
        Endereco + "  source=dhcp",
        Endereco + "\tsource=dhcp",
        Endereco + " source=dhcp\r\n",
        "NETSH interface ipv4 set address name=12 source=dhcp",
        Endereco + " source=DHCP",
        // Arguments: canonical dotted addresses, a contiguous mask of 1 to 30 bits, a host of its network.
        Endereco + " source=static address=192.168.000.50 mask=255.255.255.0 gateway=none",
        Endereco + " source=static address=192.168.0.0 mask=255.255.255.0 gateway=none",
        Endereco + " source=static address=192.168.0.255 mask=255.255.255.0 gateway=none",
        Endereco + " source=static address=127.0.0.2 mask=255.0.0.0 gateway=none",
        Endereco + " source=static address=224.0.0.5 mask=255.255.255.0 gateway=none",
        Endereco + " source=static address=192.168.0.50 mask=255.0.255.0 gateway=none",
        Endereco + " source=static address=192.168.0.50 mask=255.255.255.254 gateway=none",
        Endereco + " source=static address=192.168.0.50 mask=255.255.255.255 gateway=none",
        Endereco + " source=static address=192.168.0.50 mask=0.0.0.0 gateway=none",
        Endereco + " source=static address=192.168.0.50 mask=24 gateway=none",
        Endereco + " source=static address=192.168.0.50 mask=255.255.255.0 gateway=127.0.0.1 gwmetric=1",
        Endereco + " source=static address=192.168.0.50 mask=255.255.255.0 gateway=none gwmetric=1",
        Endereco + " source=static address=192.168.0.50 mask=255.255.255.0 gateway=192.168.0.1",
        Endereco + " source=static address=192.168.0.50 mask=255.255.255.0 gateway=192.168.0.1 gwmetric=5",
        Endereco + " source=static address=192.168.0.50 gateway=none",
        Dns + " source=static address=0.0.0.0 register=primary validate=no",
        Dns + " source=static address=224.0.0.1 register=primary validate=no",
        Dns + " source=static address=1.1.1.1 register=none validate=no",
        Dns + " source=static address=1.1.1.1 register=primary",
        MaisDns + " address=8.8.8.8 index=1 validate=no",
        // Anything else netsh could do.
        "netsh interface ipv4 delete address name=12 address=192.168.0.50",
        "netsh interface ipv4 set interface name=12 forwarding=enabled",
        "netsh advfirewall set allprofiles state off",
        "netsh",
        "",
        "netsh interface ipv4 set address name=12 source=dhcp " + QString(500, QLatin1Char('a')),
    };
    for (const QString& linha : recusadas)
        EXPECT_FALSE(InterpretarComandoNetsh(linha).has_value()) << linha.toStdString();
}

TEST(IndiceInterfaceValido, DecimalSemZeroAEsquerdaDentroDe32Bits)
{
    for (const char* valido : {"1", "12", "4294967295"})
        EXPECT_TRUE(IndiceInterfaceValido(QString::fromUtf8(valido))) << valido;
    // Refused: the empty string, zero, a leading zero, anything past 4294967295, signs, letters, a
    // leading space and non-ASCII digits.
    for (const char* invalido : {"", "0", "07", "4294967296", "99999999999", "-1", "+1", "1a", " 1", "١"})
        EXPECT_FALSE(IndiceInterfaceValido(QString::fromUtf8(invalido))) << invalido;
}

// The core's functions speak the dialect of the system the program is built for.
TEST(DialetoDoSistema, ComandosEInterfaceDoSistemaConstruido)
{
#ifdef Q_OS_WIN
    // Q_OS_WIN selects which dialect the generic functions must match, and each check below flips
    // with it.
    const bool netsh = true;
#else
    const bool netsh = false;
#endif
    const QString linha = Endereco + " source=dhcp";
    EXPECT_EQ(ComandoPermitido(linha), netsh);
    // The ip line is accepted only off Windows, so neither dialect's lines pass on the other
    // system.
    EXPECT_EQ(ComandoPermitido(QStringLiteral("ip -4 addr flush dev eth0")), !netsh);
    TSistemaRede sistema = Sistema();
    // On Windows, MontarComandos must give exactly what MontarComandosNetsh gives; elsewhere, the
    // same input must give different lines.
    EXPECT_EQ(MontarComandos(sistema, TConfigIP::Automatica(), false) == MontarComandosNetsh(sistema, TConfigIP::Automatica(), false),
              netsh);

    TAdaptador adaptador;
    adaptador.Guid = QStringLiteral("eth0");
    adaptador.IfIndex = 12;
    // The adapter's interface is IfIndex as text on Windows and Guid elsewhere.
    EXPECT_EQ(InterfaceDoAdaptador(adaptador), netsh ? QStringLiteral("12") : QStringLiteral("eth0"));
    QString interface;
    // conexao starts non-empty, so the empty check below proves InterpretarComando writes it for a
    // netsh line.
    QString conexao = QStringLiteral("antes");
    if (netsh)
    {
        ASSERT_TRUE(InterpretarComando(linha, &interface, &conexao).has_value());
        EXPECT_EQ(interface, "12");
        EXPECT_TRUE(conexao.isEmpty());
    }
}
