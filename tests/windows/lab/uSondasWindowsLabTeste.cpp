/*
 * Checks the Windows probes against the lab's live network, reading each expected address from
 * lab.env through VariavelDoLab. Each test builds its own TSondasWindows and calls one kind of
 * probe: ICMP echoes and TTL-limited hops, a MAC sweep over the whole LAN, DNS queries to a chosen
 * server, the system resolver, and an HTTP check. The expected values hold only inside the lab's
 * client, where the router, the provider's address and the web server are the ones lab.env names.
 */
#include <map>

#include <gtest/gtest.h>

#include "platform/windows/uSondasWindows.h"
#include "uAmbienteLab.h"
#include "uImpressaoQt.h"
#include "uWine.h"

// The Windows probes inside the lab's client: echoes and hops through the lab's routers, the
// neighbour sweep of the LAN, the lab's DNS servers and its web server.

TEST(SondasWindowsLab, EcoAoRoteadorEAInternet)
{
    TSondasWindows sondas;
    for (const QString& destino : {VariavelDoLab("LAN_ROTEADOR"), QStringLiteral("8.8.8.8")})
    {
        const TResultadoPing eco = sondas.EcoIPv4(destino, 1000, TtlPadrao);
        EXPECT_TRUE(eco.Ok) << destino.toStdString();
        EXPECT_EQ(eco.Status, StatusSucesso) << destino.toStdString();
        EXPECT_EQ(eco.Endereco, destino);
    }
}

TEST(SondasWindowsLab, TtlCurtoRevelaOsRoteadores)
{
    TSondasWindows sondas;
    // With TTL 1 the first router drops the packet and answers with the expiry, so its address
    // comes back instead of the destination's. TTL 2 gets one router further, to the provider's.
    const TResultadoPing primeiro = sondas.SaltoIPv4(QStringLiteral("8.8.8.8"), TempoSalto, 1);
    const TResultadoPing segundo = sondas.SaltoIPv4(QStringLiteral("8.8.8.8"), TempoSalto, 2);

    EXPECT_FALSE(primeiro.Ok);
    EXPECT_EQ(primeiro.Status, StatusTtlExpirou);
    EXPECT_EQ(primeiro.Endereco, VariavelDoLab("LAN_ROTEADOR"));
    EXPECT_FALSE(segundo.Ok);
    EXPECT_EQ(segundo.Status, StatusTtlExpirou);
    EXPECT_EQ(segundo.Endereco, VariavelDoLab("PROVEDOR_IP"));
}

TEST(SondasWindowsLab, EnderecoQueNinguemTemEsgotaOTempo)
{
    TSondasWindows sondas;
    // The limit is 500 ms, half the echo test's, since no reply is expected. The result carries no
    // address because nothing answered.
    const TResultadoPing eco = sondas.EcoIPv4(QStringLiteral("203.0.113.99"), 500, TtlPadrao);

    EXPECT_FALSE(eco.Ok);
    EXPECT_EQ(eco.Status, StatusTempoEsgotado);
    EXPECT_TRUE(eco.Endereco.isEmpty());
}

TEST(SondasWindowsLab, VarreduraArpAchaOsAparelhos)
{
    TSondasWindows sondas;
    // The router is probed first, so that under Wine a missing SendARP skips the test instead of
    // failing all 254 lookups.
    if (SobWine() && sondas.ObterMAC(VariavelDoLab("LAN_ROTEADOR")).isEmpty())
        GTEST_SKIP() << "Wine does not implement SendARP";
    QStringList rede;
    for (int final = 1; final <= 254; ++final)
        rede << QStringLiteral("192.168.15.%1").arg(final);
    std::map<QString, QString> respostas;
    int repetidas = 0;
    sondas.ObterMACs(
        rede,
        [&](const QString& AIP, const QString& AMAC) {
            // Counts any address reported more than once. The map alone would hide a repeat, since
            // it keeps only the last MAC.
            repetidas += respostas.count(AIP) ? 1 : 0;
            respostas[AIP] = AMAC;
        },
        {});

    EXPECT_EQ(respostas.size(), 254u);
    EXPECT_EQ(repetidas, 0);
    const QStringList ocupados = ListaDoLab("LAN_APARELHOS") << VariavelDoLab("LAN_ROTEADOR");
    for (const QString& aparelho : ocupados)
        EXPECT_EQ(respostas[aparelho].size(), 17) << aparelho.toStdString();
    // This address is expected to be unanswered, which shows that the sweep still reports such an
    // address, with an empty MAC.
    EXPECT_TRUE(respostas[QStringLiteral("192.168.15.250")].isEmpty());
}

TEST(SondasWindowsLab, DnsDoRoteadorEDaInternet)
{
    TSondasWindows sondas;
    const QString host = VariavelDoLab("HOST_TESTE");
    for (const QString& servidor : {VariavelDoLab("LAN_ROTEADOR"), QStringLiteral("8.8.8.8")})
    {
        const TResultadoTempo consulta = sondas.ConsultarDns(servidor, host, 1500);
        EXPECT_TRUE(consulta.Ok) << servidor.toStdString();
        // A TempoMs of at least 1 shows that a time was measured, not left at zero.
        EXPECT_GE(consulta.TempoMs, 1) << servidor.toStdString();
    }
    // A server address where nobody answers DNS.
    EXPECT_FALSE(sondas.ConsultarDns(QStringLiteral("203.0.113.99"), host, 500).Ok);
}

TEST(SondasWindowsLab, ResolvedorDoSistemaENomes)
{
    TSondasWindows sondas;
    const TResultadoTempo nome = sondas.ResolverNome(VariavelDoLab("HOST_TESTE"));
    EXPECT_TRUE(nome.Ok);
    EXPECT_GE(nome.TempoMs, 1);
    EXPECT_FALSE(sondas.ResolverNome(QStringLiteral("nao-existe.talvane.test")).Ok);

    const TEnderecoIP web = sondas.Resolver(VariavelDoLab("HOST_TESTE"), fiIPv4);
    EXPECT_TRUE(web.Valido);
    EXPECT_EQ(web.Texto, VariavelDoLab("WEB_IP"));
}

TEST(SondasWindowsLab, VerificacaoHttpPassaPeloServidorDoLab)
{
    TSondasWindows sondas;
    const TResultadoTempo http = sondas.TestarHttp();

    EXPECT_TRUE(http.Ok);
    EXPECT_GE(http.TempoMs, 1);
}
