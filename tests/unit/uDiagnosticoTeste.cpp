/*
 * Table-driven tests of the diagnostics page's pure functions. VereditoDiagnostico takes the
 * selected adapter, which may be absent, and one result per stage, and returns a state, a title, a
 * text and two action codes. LegendaAcaoDiagnostico gives a code's caption in button slot 1 or 2.
 * AplicacaoDaAcao turns a code into a configuration to apply or into nothing. The speed and
 * adapter helpers turn measurements into display text. Each verdict case starts from every stage
 * Ok and overrides only the stages it names.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/uDiagnostico.h"
#include "uImpressaoQt.h"

// The diagnostics page's rules: the notice after a test with its two remedies, what each
// remedy applies, what a speed test is good for and the adapter's details.

namespace
{

// Every stage gets the same state, and Etapa is set to its own index, so resultados[etapa] and the
// stage stored there always agree.
TResultadosEtapas Resultados(TUIEstado AEstado)
{
    TResultadosEtapas resultados;
    for (std::size_t i = 0; i < resultados.size(); ++i)
    {
        resultados[i].Etapa = static_cast<TEtapa>(i);
        resultados[i].Estado = AEstado;
    }
    return resultados;
}

TAdaptador Placa(bool AConectado = true, bool ADnsManual = false)
{
    TAdaptador placa;
    placa.Nome = QStringLiteral("Cabo");
    placa.Conectado = AConectado;
    placa.DhcpHabilitado = true;
    placa.IPs = {QStringLiteral("192.168.0.20")};
    placa.Prefixo = 24;
    placa.Gateway = QStringLiteral("192.168.0.1");
    placa.Dns = {QStringLiteral("192.168.0.1")};
    placa.DnsManual = ADnsManual;
    return placa;
}

// An empty Placa stands for no adapter selected, and Estados lists the stages that differ from an
// all-Ok baseline.
struct TCasoVeredito
{
    const char* Nome;
    std::optional<TAdaptador> Placa;
    std::vector<std::pair<TEtapa, TUIEstado>> Estados;
    TUIEstado Estado;
    QString Titulo;
    int Acao1;
    int Acao2;
};

TEST(Diagnostico, CadaRegraDoVereditoDaAvisoEAcoes)
{
    // The rows fix precedence. The earliest failed stage picks the title: in the roteador row both
    // the router and internet stages fail and the router title wins, and a failed internet stage
    // wins over failed names. A failed adapter stage has its own title when the adapter is
    // disconnected. A names failure is only ueAviso, and its second action is adDnsAutomatico when
    // DNS is manual, otherwise adCloudflare. Stages left at ueNenhum or ueAviso do not change the
    // result.
    const std::vector<TCasoVeredito> casos{
        {"placa sem IP, conectada", Placa(), {{etPlaca, ueFalha}, {etRoteador, ueNenhum}}, ueFalha,
         QStringLiteral("A placa não recebeu um IP válido"), adAutomatico, adRevisar},
        {"placa falhou sem placa escolhida", std::nullopt, {{etPlaca, ueFalha}}, ueFalha,
         QStringLiteral("A placa não recebeu um IP válido"), adAutomatico, adRevisar},
        {"placa desconectada", Placa(false), {{etPlaca, ueFalha}, {etRoteador, ueNenhum}, {etNomes, ueNenhum}},
         ueFalha, QStringLiteral("A placa de rede está desconectada"), adTestarDeNovo, adNenhuma},
        {"roteador", Placa(), {{etRoteador, ueFalha}, {etInternet, ueFalha}}, ueFalha,
         QStringLiteral("O computador não alcança o roteador"), adRevisar, adAutomatico},
        {"provedor", Placa(), {{etProvedor, ueFalha}, {etInternet, ueNenhum}}, ueFalha,
         QStringLiteral("O roteador responde, mas a internet não"), adTestarDeNovo, adNenhuma},
        {"internet antes dos nomes", Placa(), {{etInternet, ueFalha}, {etNomes, ueFalha}}, ueFalha,
         QStringLiteral("O roteador responde, mas a internet não"), adTestarDeNovo, adNenhuma},
        {"nomes com DNS automático", Placa(), {{etNomes, ueFalha}}, ueAviso,
         QStringLiteral("A internet funciona, mas os sites não abrem pelo nome"), adTrocarDns, adCloudflare},
        {"nomes com DNS à mão", Placa(true, true), {{etNomes, ueFalha}}, ueAviso,
         QStringLiteral("A internet funciona, mas os sites não abrem pelo nome"), adTrocarDns, adDnsAutomatico},
        {"nomes sem placa escolhida", std::nullopt, {{etNomes, ueFalha}}, ueAviso,
         QStringLiteral("A internet funciona, mas os sites não abrem pelo nome"), adTrocarDns, adCloudflare},
        // A provider that does not answer echo is only a warning of the chain.
        {"avisos não contam", Placa(), {{etProvedor, ueAviso}}, ueOk, QStringLiteral("Tudo funcionando"), adNenhuma,
         adNenhuma},
        {"tudo bem", Placa(), {}, ueOk, QStringLiteral("Tudo funcionando"), adNenhuma, adNenhuma},
    };
    for (const TCasoVeredito& caso : casos)
    {
        SCOPED_TRACE(caso.Nome);
        TResultadosEtapas resultados = Resultados(ueOk);
        for (const auto& [etapa, estado] : caso.Estados)
            resultados[etapa].Estado = estado;
        // &*caso.Placa points into the case's optional, which lives for the whole iteration.
        const TVereditoDiagnostico veredito = VereditoDiagnostico(caso.Placa ? &*caso.Placa : nullptr, resultados);
        EXPECT_EQ(veredito.Estado, caso.Estado);
        EXPECT_EQ(veredito.Titulo, caso.Titulo);
        // The explanatory text is not pinned; it only has to be present.
        EXPECT_FALSE(veredito.Texto.isEmpty());
        EXPECT_EQ(veredito.Acao1, caso.Acao1);
        EXPECT_EQ(veredito.Acao2, caso.Acao2);
    }
}

TEST(Diagnostico, CadaBotaoConheceSoOsSeusCodigos)
{
    // A code has a caption only in the slots where it may appear. adRevisar and adAutomatico fit
    // both because the verdict table puts them in either order, any other code in the wrong slot
    // gets an empty caption, and the unknown code 7 gets nothing in either slot.
    const std::vector<std::tuple<int, QString, QString>> casos{
        {adNenhuma, {}, {}},
        {adRevisar, QStringLiteral("Revisar configuração"), QStringLiteral("Revisar configuração")},
        {adAutomatico, QStringLiteral("Voltar para IP automático"), QStringLiteral("Voltar para IP automático")},
        {adTrocarDns, QStringLiteral("Trocar DNS"), {}},
        {adDnsAutomatico, {}, QStringLiteral("Usar DNS automático")},
        {adCloudflare, {}, QStringLiteral("Usar Cloudflare (1.1.1.1)")},
        {adTestarDeNovo, QStringLiteral("Testar de novo"), {}},
        {7, {}, {}},
    };
    for (const auto& [codigo, primeiro, segundo] : casos)
    {
        SCOPED_TRACE(codigo);
        EXPECT_EQ(LegendaAcaoDiagnostico(1, codigo), primeiro);
        EXPECT_EQ(LegendaAcaoDiagnostico(2, codigo), segundo);
    }
}

TEST(Diagnostico, AcoesQueAplicam)
{
    // Automatic addressing: address and DNS from the router, not DNS-only.
    const auto automatico = AplicacaoDaAcao(adAutomatico, Placa(), true);
    ASSERT_TRUE(automatico);
    EXPECT_TRUE(automatico->Config.Igual(TConfigIP::Automatica()));
    EXPECT_FALSE(automatico->ApenasDns);

    // Automatic DNS on an address from the router.
    const auto dnsAuto = AplicacaoDaAcao(adDnsAutomatico, Placa(true, true), true);
    ASSERT_TRUE(dnsAuto);
    EXPECT_TRUE(dnsAuto->ApenasDns);
    EXPECT_TRUE(dnsAuto->Config.DnsAutomatico);
    EXPECT_TRUE(dnsAuto->Config.Dns1.isEmpty());

    // A fixed address with a gateway asks the gateway.
    TAdaptador fixa = Placa(true, true);
    fixa.DhcpHabilitado = false;
    fixa.Dns = {QStringLiteral("10.9.9.9"), QStringLiteral("10.9.9.8")};
    const auto gateway = AplicacaoDaAcao(adDnsAutomatico, fixa, true);
    ASSERT_TRUE(gateway);
    EXPECT_EQ(gateway->Config.Modo, miManual);
    EXPECT_FALSE(gateway->Config.DnsAutomatico);
    EXPECT_EQ(gateway->Config.Dns1, QStringLiteral("192.168.0.1"));
    EXPECT_TRUE(gateway->Config.Dns2.isEmpty());
    EXPECT_TRUE(gateway->ApenasDns);

    // A fixed address without a gateway can only fall back to automatic DNS.
    fixa.Gateway.clear();
    const auto semGateway = AplicacaoDaAcao(adDnsAutomatico, fixa, true);
    ASSERT_TRUE(semGateway);
    // With no gateway, the result is automatic DNS instead.
    EXPECT_TRUE(semGateway->Config.DnsAutomatico);

    // Cloudflare on a DHCP adapter keeps Modo automatic and sets both catalogue addresses,
    // changing only DNS.
    const auto cloudflare = AplicacaoDaAcao(adCloudflare, Placa(), true);
    ASSERT_TRUE(cloudflare);
    EXPECT_FALSE(cloudflare->Config.DnsAutomatico);
    EXPECT_EQ(cloudflare->Config.Dns1, QStringLiteral("1.1.1.1"));
    EXPECT_EQ(cloudflare->Config.Dns2, QStringLiteral("1.0.0.1"));
    EXPECT_EQ(cloudflare->Config.Modo, miAutomatico);
    EXPECT_TRUE(cloudflare->ApenasDns);
    // When the third argument is false, adCloudflare gives no configuration.
    EXPECT_FALSE(AplicacaoDaAcao(adCloudflare, Placa(), false));

    // Codes that only navigate, retest or do nothing never yield a configuration.
    for (const int codigo : {adNenhuma, adRevisar, adTrocarDns, adTestarDeNovo})
        EXPECT_FALSE(AplicacaoDaAcao(codigo, Placa(), true)) << codigo;
}

TEST(Diagnostico, LinhasDaParaNosLimites)
{
    struct TCaso
    {
        double Download;
        int Latencia;
        double Upload;
        QStringList Linhas;
    };
    // The first two rows sit on either side of each limit: a download of 25 gets the 4K line and
    // 24.99 only HD, a latency of 49 is low and 50 is not, and an upload of 3 is enough while 2.99
    // is slow. A download of 5 still gets HD and 4.99 may freeze. A latency of 0 counts as low.
    const std::vector<TCaso> casos{
        {25.0, 49, 3.0,
         {QStringLiteral("✓ Vídeos em 4K e chamadas de vídeo"), QStringLiteral("✓ Jogos online (latência baixa)"),
          QStringLiteral("✓ Enviar arquivos e transmitir vídeo")}},
        {24.99, 50, 2.99,
         {QStringLiteral("✓ Vídeos em HD e chamadas de vídeo"), QStringLiteral("! Jogos online podem ter atraso"),
          QStringLiteral("! Envio de arquivos lento")}},
        {5.0, 0, 0,
         {QStringLiteral("✓ Vídeos em HD e chamadas de vídeo"), QStringLiteral("✓ Jogos online (latência baixa)"),
          QStringLiteral("! Envio de arquivos lento")}},
        {4.99, 300, 40,
         {QStringLiteral("! Vídeos podem travar"), QStringLiteral("! Jogos online podem ter atraso"),
          QStringLiteral("✓ Enviar arquivos e transmitir vídeo")}},
    };
    for (const TCaso& caso : casos)
    {
        TResultadoVelocidade resultado;
        resultado.Ok = true;
        resultado.DownloadMbps = caso.Download;
        resultado.LatenciaMs = caso.Latencia;
        resultado.UploadMbps = caso.Upload;
        // The three lines are expected in the order video, games, upload, joined by newlines with
        // no trailing one.
        EXPECT_EQ(LinhasDaPara(resultado), caso.Linhas.join(QLatin1Char('\n'))) << caso.Download;
    }
}

TEST(Diagnostico, LinhaDaMedia)
{
    // A default-constructed summary produces no line.
    EXPECT_EQ(LinhaMediaVelocidade({}), QString());
    TResumoVelocidade resumo;
    resumo.Quantidade = 3;
    resumo.MediaDownload = 48.25;
    resumo.MediaUpload = 9.96;
    resumo.MediaLatencia = 12.5; // halves go to the even neighbour
    // Download and upload keep one decimal, so 9.96 shows as 10.0, and latency is a whole number,
    // so 12.5 becomes 12 and 13.5 becomes 14.
    EXPECT_EQ(LinhaMediaVelocidade(resumo),
              QStringLiteral("Média de 3 teste(s): 48.3 Mbps de download · 10.0 Mbps de upload · 12 ms"));
    resumo.MediaLatencia = 13.5;
    EXPECT_TRUE(LinhaMediaVelocidade(resumo).endsWith(QStringLiteral("· 14 ms")));
}

TEST(Diagnostico, DetalhesDaPlaca)
{
    TAdaptador placa = Placa();
    placa.Descricao = QStringLiteral("Intel Ethernet");
    placa.MAC = QStringLiteral("00:11:22:33:44:55");
    placa.VelocidadeBps = 1000000000;
    placa.Mtu = 1500;
    placa.IPs << QStringLiteral("192.168.0.21");
    placa.ServidorDhcp = QStringLiteral("192.168.0.1");

    // With a default-constructed counter set, 12 label and value rows are expected. The speed
    // 1000000000 bps shows as 1 Gbps, every IPv4 address is joined with commas, and the prefix 24
    // shows as the mask 255.255.255.0.
    const auto semContadores = DetalhesDaPlaca(placa, {});
    ASSERT_EQ(semContadores.size(), 12u);
    EXPECT_EQ(semContadores[0], std::make_pair(QStringLiteral("Nome"), QStringLiteral("Cabo")));
    EXPECT_EQ(semContadores[2].second, QStringLiteral("Conectado"));
    EXPECT_EQ(semContadores[3].second, QStringLiteral("1 Gbps"));
    EXPECT_EQ(semContadores[5].second, QStringLiteral("192.168.0.20, 192.168.0.21"));
    EXPECT_EQ(semContadores[6].second, QStringLiteral("255.255.255.0"));
    // While DHCP is on, row 9 shows the DHCP server's address.
    EXPECT_EQ(semContadores[9].second, QStringLiteral("192.168.0.1"));
    // No IPv6 address: a dash rather than an empty cell.
    EXPECT_EQ(semContadores[10], std::make_pair(QStringLiteral("IPv6"), QStringLiteral("—")));
    EXPECT_EQ(semContadores[11], std::make_pair(QStringLiteral("MTU"), QStringLiteral("1500")));

    placa.DhcpHabilitado = false;
    placa.Conectado = false;
    TEstatisticasPlaca contadores;
    contadores.Valido = true;
    contadores.BytesRecebidos = 1536;
    contadores.BytesEnviados = 10;
    contadores.Erros = 7;
    // Valid counters add three rows, 15 in all: 1536 bytes shows as 1.5 KB (1536/1024), 10 bytes
    // as 10 B, and the error count as a plain number. With DHCP off, row 9 reads desativado (IP
    // fixo).
    const auto comContadores = DetalhesDaPlaca(placa, contadores);
    ASSERT_EQ(comContadores.size(), 15u);
    EXPECT_EQ(comContadores[2].second, QStringLiteral("Desconectado"));
    EXPECT_EQ(comContadores[9].second, QStringLiteral("desativado (IP fixo)"));
    EXPECT_EQ(comContadores[12], std::make_pair(QStringLiteral("Recebidos"), QStringLiteral("1.5 KB")));
    EXPECT_EQ(comContadores[13], std::make_pair(QStringLiteral("Enviados"), QStringLiteral("10 B")));
    EXPECT_EQ(comContadores[14], std::make_pair(QStringLiteral("Erros"), QStringLiteral("7")));
}

} // namespace
