/*
 * Tests of the application core's pure decisions and of its wait for an adapter: the review lines
 * before a change, whether the system uses the requested DNS servers, the check of the applied
 * configuration, the transient-DNS warning, adapter readiness, the wizard's steps, the
 * verification items, and the texts for conclusion, permission and failure. The fixture Aplicacao
 * installs a one-adapter inventory as the IInventarioAdaptadores service and builds a TContexto on
 * a temporary config.ini. The wait tests add a TTempoFalso, whose fake clock counts each sleep as
 * a round. Its AoAcordar callback lets a test change the inventory or cancel the token between two
 * reads.
 */
#include <gtest/gtest.h>

#include <mutex>

#include <QTemporaryDir>

#include "base/uServico.h"
#include "app/uAplicacao.h"
#include "app/uContexto.h"
#include "uImpressaoQt.h"
#include "uRelogioFalso.h"

// The texts name the system as its users know it.
#ifdef Q_OS_WIN
#define SISTEMA "Windows"
#else
// Expected texts are built by literal concatenation with SISTEMA, so one string such as "O "
// SISTEMA " ainda usa o DNS ..." matches on both platforms.
#define SISTEMA "sistema"
#endif

namespace
{

/// @brief An inventory with one adapter that a test may change between reads (from a worker).
class TInventarioUnico : public IInventarioAdaptadores
{
public:
    // Takes the lock so a change made from inside the wait (the clock's AoDormir runs on the
    // sleeping thread) never overlaps a Ler.
    void Definir(std::optional<TAdaptador> AAdaptador)
    {
        std::lock_guard trava(FTrava);
        FAdaptador = std::move(AAdaptador);
    }

    // Returns a copy under the same lock: one adapter, or an empty list when Definir got nullopt,
    // which is how a test makes the adapter vanish.
    TListaAdaptadores Ler() override
    {
        std::lock_guard trava(FTrava);
        return FAdaptador ? TListaAdaptadores{*FAdaptador} : TListaAdaptadores{};
    }
    // No route and zero statistics, so these tests do not depend on either answer.
    std::optional<uint32_t> InterfaceDaRota(const QString&) override { return std::nullopt; }
    TEstatisticasPlaca Estatisticas(uint32_t) override { return {}; }

private:
    std::mutex FTrava;
    std::optional<TAdaptador> FAdaptador;
};

// A connected "Ethernet" on a /24 with router 192.168.0.1. An empty AIP leaves IPs empty, the "no
// address" case. ADns defaults to the router alone, the usual DHCP outcome.
TAdaptador Placa(const QString& AIP, bool ADhcp, QStringList ADns = {"192.168.0.1"})
{
    TAdaptador placa;
    placa.Nome = "Ethernet";
    placa.Conectado = true;
    placa.DhcpHabilitado = ADhcp;
    if (!AIP.isEmpty())
        placa.IPs = {AIP};
    placa.Prefixo = 24;
    placa.Gateway = "192.168.0.1";
    placa.Dns = std::move(ADns);
    return placa;
}

// A manual configuration with a /24 mask. DnsAutomatico follows ADns1: with no first server,
// Fixa(ip, gateway) asks for the address only and leaves DNS to the router.
TConfigIP Fixa(const QString& AIP, const QString& AGateway, const QString& ADns1 = {}, const QString& ADns2 = {})
{
    TConfigIP config;
    config.Modo = miManual;
    config.IP = AIP;
    config.Mascara = "255.255.255.0";
    config.Gateway = AGateway;
    config.DnsAutomatico = ADns1.isEmpty();
    config.Dns1 = ADns1;
    config.Dns2 = ADns2;
    return config;
}

// Only DNS fields are set; Modo keeps TConfigIP's default, so this stands for a DNS-only change.
TConfigIP SoDns(const QString& ADns1, const QString& ADns2 = {})
{
    TConfigIP config;
    config.DnsAutomatico = false;
    config.Dns1 = ADns1;
    config.Dns2 = ADns2;
    return config;
}

class Aplicacao : public ::testing::Test
{
protected:
    // The context knows one DHCP adapter named "Ethernet", the name the wait tests look up. The
    // inventory service is installed for the whole test, and the destructor removes it so no later
    // test sees this fake.
    Aplicacao()
    {
        FContexto.DefinirAdaptadores({Placa("192.168.0.20", true)}, "Ethernet");
        TServico<IInventarioAdaptadores>::Instalar(FInventario);
    }
    ~Aplicacao() override { TServico<IInventarioAdaptadores>::Instalar(nullptr); }

    // The "before" side of the review is the adapter's own Config(), so a test states only the
    // adapter and the new configuration.
    std::vector<TLinhaRevisao> Revisao(const TAdaptador& APlaca, const TConfigIP& ANova, bool AApenasDns = false)
    {
        return LinhasDaRevisao(APlaca.Config(), ANova, AApenasDns, APlaca, FContexto);
    }

    // Declared before FContexto because members are built in declaration order: the folder must
    // exist when the context takes its config.ini path.
    QTemporaryDir FPasta;
    TContexto FContexto{FPasta.filePath("config.ini")};
    std::shared_ptr<TInventarioUnico> FInventario = std::make_shared<TInventarioUnico>();
};

// The size ASSERT returns from this helper on a mismatch, so the loop never indexes past either
// vector. Each field check carries the item name so a failure says which line differs.
void EsperarLinhas(const std::vector<TLinhaRevisao>& ALinhas, const std::vector<TLinhaRevisao>& AEsperadas)
{
    ASSERT_EQ(ALinhas.size(), AEsperadas.size());
    for (std::size_t i = 0; i < ALinhas.size(); ++i)
    {
        EXPECT_EQ(ALinhas[i].Item, AEsperadas[i].Item);
        EXPECT_EQ(ALinhas[i].Agora, AEsperadas[i].Agora) << ALinhas[i].Item.toStdString();
        EXPECT_EQ(ALinhas[i].Depois, AEsperadas[i].Depois) << ALinhas[i].Item.toStdString();
        EXPECT_EQ(ALinhas[i].Destaque, AEsperadas[i].Destaque) << ALinhas[i].Item.toStdString();
    }
}

} // namespace

// Destaque is true only for lines whose value changes: the kept address and mask are false. The
// empty gateway shows as an em dash.
TEST_F(Aplicacao, RevisaoDeAutomaticoParaFixoComDoisDns)
{
    EsperarLinhas(Revisao(Placa("192.168.0.20", true), Fixa("192.168.0.20", "", "8.8.8.8", "9.9.9.9")),
                  {{"Modo", "Automático", "Manual (IP fixo)", true},
                   {"Endereço IP", "192.168.0.20", "192.168.0.20", false},
                   {"Máscara", "255.255.255.0", "255.255.255.0", false},
                   {"Roteador", "192.168.0.1", "\u2014", true},
                   {"DNS", "Do roteador", "Google (8.8.8.8)", true},
                   {"DNS secundário", "\u2014", "9.9.9.9", true}});
}

// Leaving a fixed address makes every address line read "pelo roteador". Only one DNS line is
// expected, even though the adapter had two servers.
TEST_F(Aplicacao, RevisaoDeFixoParaAutomatico)
{
    TAdaptador placa = Placa("192.168.0.50", false, {"1.1.1.1", "10.0.0.53"});
    placa.DnsManual = true;
    EsperarLinhas(Revisao(placa, TConfigIP::Automatica()),
                  {{"Modo", "Manual (IP fixo)", "Automático", true},
                   {"Endereço IP", "192.168.0.50", "pelo roteador", true},
                   {"Máscara", "255.255.255.0", "pelo roteador", true},
                   {"Roteador", "192.168.0.1", "pelo roteador", true},
                   {"DNS", "CloudFlare (1.1.1.1)", "Do roteador", true}});
}

TEST_F(Aplicacao, RevisaoSoDeDnsMostraSoOsServidores)
{
    TAdaptador placa = Placa("192.168.0.20", true, {"10.0.0.53", "10.0.0.54"});
    placa.DnsManual = true;
    EsperarLinhas(Revisao(placa, SoDns("10.0.0.53", "10.0.0.55"), true),
                  {{"DNS", "10.0.0.53", "10.0.0.53", false}, {"DNS secundário", "10.0.0.54", "10.0.0.55", true}});
    EsperarLinhas(Revisao(placa, SoDns("192.168.0.1"), true), {{"DNS", "10.0.0.53", "Roteador (192.168.0.1)", true}});
}

// fixo marks servers set by hand; comConcessao makes the DHCP server known, so the lease counts as
// the source of the servers. Antes is the server list read before the change. Order matters
// ("swapped" fails), and so does a missing or extra secondary. An automatic request fails while
// servers stay set by hand, or while the old list remains with no known lease.
TEST(UsaOsServidoresDns, OsServidoresLidosDoSistemaIguaisAosNovos)
{
    const auto fixo = [](QStringList ADns) {
        TAdaptador placa = Placa("192.168.0.20", true, std::move(ADns));
        placa.DnsManual = true;
        return placa;
    };
    const auto comConcessao = [](QStringList ADns) {
        TAdaptador placa = Placa("192.168.0.20", true, std::move(ADns));
        placa.ServidorDhcp = "192.168.0.1";
        return placa;
    };
    const TConfigIP doRoteador = TConfigIP::Automatica();
    const TConfigIP cloudflare = SoDns("1.1.1.1", "1.0.0.1");
    const QStringList roteador{"192.168.0.1"};
    const QStringList servidoresCloudflare{"1.1.1.1", "1.0.0.1"};
    const struct
    {
        const char* Nome;
        TAdaptador Placa;
        TConfigIP Nova;
        QStringList Antes;
        bool Usa;
    } casos[] = {
        {"both, in order", fixo({"1.1.1.1", "1.0.0.1"}), cloudflare, roteador, true},
        {"one server", fixo({"1.1.1.1"}), SoDns("1.1.1.1"), roteador, true},
        {"swapped", fixo({"1.0.0.1", "1.1.1.1"}), cloudflare, roteador, false},
        {"the old servers", fixo({"8.8.8.8", "8.8.4.4"}), cloudflare, {"8.8.8.8", "8.8.4.4"}, false},
        {"secondary missing", fixo({"1.1.1.1"}), cloudflare, roteador, false},
        {"an extra secondary", fixo({"1.1.1.1", "8.8.8.8"}), SoDns("1.1.1.1"), roteador, false},
        {"the same list, the lease unknown", Placa("192.168.0.20", true, {"1.1.1.1"}), SoDns("1.1.1.1"), roteador,
         true},
        {"back to the router", Placa("192.168.0.20", true), doRoteador, servidoresCloudflare, true},
        {"back to the router, nothing known before", Placa("192.168.0.20", true), doRoteador, {}, true},
        {"still fixed by hand", fixo({"1.1.1.1"}), doRoteador, servidoresCloudflare, false},
        {"automatic in name, the old servers still there", Placa("192.168.0.20", true, servidoresCloudflare),
         doRoteador, servidoresCloudflare, false},
        {"the lease known: it brings the servers fixed before", comConcessao(servidoresCloudflare), doRoteador,
         servidoresCloudflare, true},
    };
    for (const auto& caso : casos)
    {
        EXPECT_EQ(UsaOsServidoresDns(caso.Placa, caso.Nova, caso.Antes), caso.Usa) << caso.Nome;
        // The verification item must agree with UsaOsServidoresDns in every case: ok exactly when
        // the predicate holds, failure otherwise.
        const TItemVerificacao item = ItemServidoresDns(caso.Placa, caso.Nova, caso.Antes);
        EXPECT_EQ(item.Estado, caso.Usa ? ueOk : ueFalha) << caso.Nome;
        // A mismatch says in its title which servers the system uses instead.
        EXPECT_TRUE((caso.Usa ? item.Detalhe : item.Titulo).contains(caso.Placa.Dns.first()))
            << caso.Nome << ": names the servers in use";
    }
}

// A mismatch titles the servers really in use and details the request. Asking for the router's DNS
// reads "o DNS do roteador" rather than an address.
TEST(ItemServidoresDns, DivergenciaDizEmPalavrasSimplesOQueOSistemaUsa)
{
    TAdaptador roteador = Placa("192.168.15.20", true, {"192.168.15.1"});
    TItemVerificacao item = ItemServidoresDns(roteador, SoDns("1.1.1.1", "8.8.8.8"), {"192.168.15.1"});
    EXPECT_EQ(item.Titulo, "O " SISTEMA " ainda usa o DNS 192.168.15.1");
    EXPECT_EQ(item.Detalhe, "Pedido: 1.1.1.1 · 8.8.8.8");

    TAdaptador fixo = Placa("192.168.15.20", true, {"1.1.1.1"});
    fixo.DnsManual = true;
    item = ItemServidoresDns(fixo, TConfigIP::Automatica(), {"1.1.1.1"});
    EXPECT_EQ(item.Titulo, "O " SISTEMA " ainda usa o DNS 1.1.1.1");
    EXPECT_EQ(item.Detalhe, "Pedido: o DNS do roteador");

    // An adapter with no DNS servers at all still fails, with its own title instead of an empty
    // list.
    item = ItemServidoresDns(Placa("192.168.15.20", true, {}), SoDns("1.1.1.1"), {"192.168.15.1"});
    EXPECT_EQ(item.Estado, ueFalha);
    EXPECT_EQ(item.Titulo, "O " SISTEMA " não usa nenhum DNS nesta placa");
}

TEST(ConferirConfiguracao, OQueOSistemaMostraContraOPedido)
{
    // Starts from Placa with no address, then sets every field a case varies, so each case reads
    // as one line.
    const auto placa = [](QStringList AIPs, bool ADhcp, const QString& AGateway, QStringList ADns, bool ADnsManual,
                          int APrefixo = 24) {
        TAdaptador adaptador = Placa({}, ADhcp, std::move(ADns));
        adaptador.IPs = std::move(AIPs);
        adaptador.Gateway = AGateway;
        adaptador.DnsManual = ADnsManual;
        adaptador.Prefixo = APrefixo;
        return adaptador;
    };
    const TConfigIP dhcp = TConfigIP::Automatica();
    const TConfigIP fixa = Fixa("192.168.0.50", "192.168.0.1", "1.1.1.1", "8.8.8.8");
    const TConfigIP fixaAntiga = Fixa("192.168.0.40", "192.168.0.1", "9.9.9.9");
    const TConfigIP fixaSemDns = Fixa("192.168.0.50", "192.168.0.1");
    const QStringList roteador{"192.168.0.1"};
    struct TCaso
    {
        const char* Nome;
        TAdaptador Placa;
        TConfigIP Pedida;
        TConfigIP Anterior;
        bool ApenasDns;
        QStringList DnsAntes;
        // Each line as "state|title", in order.
        QStringList Linhas;
    } casos[] = {
        {"fixed, all as asked", placa({"192.168.0.50"}, false, "192.168.0.1", {"1.1.1.1", "8.8.8.8"}, true), fixa,
         dhcp, false, roteador, {"ok|A placa está com o IP pedido"}},
        {"fixed, the DHCP client put its DNS back",
         placa({"192.168.0.50"}, false, "192.168.0.1", {"192.168.0.1"}, true), fixa, dhcp, false, roteador,
         {"ok|A placa está com o IP pedido", "falha|O " SISTEMA " ainda usa o DNS 192.168.0.1"}},
        {"fixed address missing", placa({"192.168.0.20"}, true, "192.168.0.1", {"1.1.1.1", "8.8.8.8"}, true), fixa,
         dhcp, false, roteador, {"falha|A placa não tem o IP 192.168.0.50", "ok|O " SISTEMA " usa os novos servidores DNS"}},
        {"another mask", placa({"192.168.0.50"}, false, "192.168.0.1", {"1.1.1.1", "8.8.8.8"}, true, 16), fixa, dhcp,
         false, roteador, {"falha|A placa usa a máscara 255.255.0.0", "ok|O " SISTEMA " usa os novos servidores DNS"}},
        {"the old fixed address stays",
         placa({"192.168.0.40", "192.168.0.50"}, false, "192.168.0.1", {"1.1.1.1", "8.8.8.8"}, true), fixa,
         fixaAntiga, false, {"9.9.9.9"},
         {"falha|A placa ainda tem o IP antigo 192.168.0.40", "ok|O " SISTEMA " usa os novos servidores DNS"}},
        {"another router", placa({"192.168.0.50"}, false, "192.168.0.254", {"1.1.1.1", "8.8.8.8"}, true), fixa, dhcp,
         false, roteador,
         {"falha|O " SISTEMA " ainda usa o roteador 192.168.0.254", "ok|O " SISTEMA " usa os novos servidores DNS"}},
        {"no router", placa({"192.168.0.50"}, false, "", {"1.1.1.1", "8.8.8.8"}, true), fixa, dhcp, false, roteador,
         {"falha|A placa está sem roteador", "ok|O " SISTEMA " usa os novos servidores DNS"}},
        {"address only: the servers are not part of it",
         placa({"192.168.0.50"}, false, "192.168.0.1", {"192.168.0.1"}, true), fixaSemDns, Fixa("192.168.0.40", "192.168.0.1"),
         false, roteador, {"ok|A placa está com o IP pedido"}},
        {"back to DHCP, as asked", placa({"192.168.0.20"}, true, "192.168.0.1", roteador, false), dhcp, fixaAntiga,
         false, {"9.9.9.9"}, {"ok|A placa recebeu um IP do roteador"}},
        {"back to DHCP, the lease is the former fixed address",
         placa({"192.168.0.40"}, true, "192.168.0.1", roteador, false), dhcp, fixaAntiga, false, {"9.9.9.9"},
         {"ok|A placa recebeu um IP do roteador"}},
        {"back to DHCP, the old fixed address stays beside the lease",
         placa({"192.168.0.40", "192.168.0.20"}, true, "192.168.0.1", roteador, false), dhcp, fixaAntiga, false,
         {"9.9.9.9"}, {"falha|A placa ainda tem o IP antigo 192.168.0.40", "ok|O " SISTEMA " usa os novos servidores DNS"}},
        {"back to DHCP, no lease", placa({"192.168.0.40"}, false, "192.168.0.1", {"9.9.9.9"}, true), dhcp, fixaAntiga,
         false, {"9.9.9.9"},
         {"falha|A placa não recebeu um IP do roteador", "falha|O " SISTEMA " ainda usa o DNS 9.9.9.9"}},
        {"back to DHCP, a link-local address only", placa({"169.254.7.7"}, true, "", {}, false), dhcp, fixaAntiga,
         false, {"9.9.9.9"},
         {"falha|A placa não recebeu um IP do roteador", "falha|O " SISTEMA " não usa nenhum DNS nesta placa"}},
        {"DNS only: no address lines", placa({"192.168.0.20"}, true, "192.168.0.1", {"192.168.0.1"}, false),
         SoDns("1.1.1.1"), dhcp, true, roteador, {"falha|O " SISTEMA " ainda usa o DNS 192.168.0.1"}},
    };
    // Each item must be ok or failure: a warning or pending state would show as a mismatch in this
    // table. Per the table, a good DNS line is listed only next to a failing line. Address-only
    // and DNS-only requests each leave out the other kind of line. A link-local address counts as
    // no lease.
    for (const TCaso& caso : casos)
    {
        QStringList linhas;
        for (const TItemVerificacao& item :
             ConferirConfiguracao(caso.Placa, caso.Pedida, caso.Anterior, caso.ApenasDns, caso.DnsAntes))
        {
            EXPECT_TRUE(item.Estado == ueOk || item.Estado == ueFalha) << caso.Nome;
            linhas << QString(item.Estado == ueOk ? "ok|" : "falha|") + item.Titulo;
        }
        EXPECT_EQ(linhas, caso.Linhas) << caso.Nome;
    }
}

// The details name what was asked and what is in use. A missing address lists every address in
// use, joined by " · ", and its Valor is an em dash.
TEST(ConferirConfiguracao, DetalhesDizemOQueFoiPedidoEOQueEstaEmUso)
{
    TAdaptador placa = Placa("192.168.0.20", true, {"1.1.1.1"});
    placa.IPs = {"192.168.0.20", "192.168.0.21"};
    const auto itens =
        ConferirConfiguracao(placa, Fixa("192.168.0.50", "192.168.0.1", "1.1.1.1"), TConfigIP::Automatica(), false, {});
    // Two items: the missing address, and the DNS line that accompanies a failure.
    ASSERT_EQ(itens.size(), 2u);
    EXPECT_EQ(itens[0].Detalhe, "Em uso agora: 192.168.0.20 · 192.168.0.21");
    EXPECT_EQ(itens[0].Valor, "—");

    placa.IPs = {"192.168.0.50"};
    placa.Prefixo = 16;
    placa.Gateway = "192.168.0.254";
    // A /16 and another router give three items: mask, router, then DNS. Each of the first two
    // details the requested value.
    const auto mascara =
        ConferirConfiguracao(placa, Fixa("192.168.0.50", "192.168.0.1", "1.1.1.1"), TConfigIP::Automatica(), false, {});
    ASSERT_EQ(mascara.size(), 3u);
    EXPECT_EQ(mascara[0].Detalhe, "Pedido: 255.255.255.0");
    EXPECT_EQ(mascara[1].Detalhe, "Pedido: 192.168.0.1");

    placa.Prefixo = 24;
    placa.Gateway = "192.168.0.1";
    // With mask and router corrected the check collapses to one line whose detail sums up
    // address/prefix, router and DNS.
    const auto certo =
        ConferirConfiguracao(placa, Fixa("192.168.0.50", "192.168.0.1", "1.1.1.1"), TConfigIP::Automatica(), false, {});
    ASSERT_EQ(certo.size(), 1u) << "all as asked: one line";
    EXPECT_EQ(certo[0].Detalhe, "192.168.0.50/24 · 192.168.0.1 · DNS 1.1.1.1");
}

// Each variant copies the dhclient system and changes one field, so each case differs from the
// warning case by one cause. Per the table, the warning comes only when a DHCP client rewrites the
// resolver file of a DHCP adapter whose DNS is asked by hand.
TEST(AvisoDnsPassageiro, SoQuandoOClienteDhcpReescreveOResolvedor)
{
    TSistemaRede dhclient;
    dhclient.Interface = "eth0";
    dhclient.TemDhclient = true;
    dhclient.ResolvConfArquivo = true;
    TSistemaRede udhcpc = dhclient;
    udhcpc.TemDhclient = false;
    udhcpc.TemUdhcpc = true;
    TSistemaRede networkManager = dhclient;
    // Any non-empty connection id marks the adapter as handled by NetworkManager.
    networkManager.ConexaoNM = "0b5c4c42-7e1d-4b5e-9d76-2c1c7f0e5a11";
    TSistemaRede resolved = dhclient;
    resolved.ResolvedAtivo = true;
    TSistemaRede semCliente = dhclient;
    semCliente.TemDhclient = false;

    const TAdaptador comDhcp = Placa("192.168.0.20", true);
    const TAdaptador fixo = Placa("192.168.0.50", false);
    const struct
    {
        const char* Nome;
        TSistemaRede Sistema;
        TAdaptador Placa;
        TConfigIP Pedida;
        bool Avisa;
    } casos[] = {
        {"dhclient, DNS by hand on DHCP", dhclient, comDhcp, SoDns("1.1.1.1"), true},
        {"udhcpc, DNS by hand on DHCP", udhcpc, comDhcp, SoDns("1.1.1.1"), true},
        {"the router's DNS", dhclient, comDhcp, TConfigIP::Automatica(), false},
        {"fixed address: no DHCP client runs", dhclient, fixo, Fixa("192.168.0.50", "192.168.0.1", "1.1.1.1"), false},
        {"NetworkManager keeps it", networkManager, comDhcp, SoDns("1.1.1.1"), false},
        {"systemd-resolved keeps it", resolved, comDhcp, SoDns("1.1.1.1"), false},
        {"no DHCP client known", semCliente, comDhcp, SoDns("1.1.1.1"), false},
    };
    for (const auto& caso : casos)
    {
        const auto aviso = AvisoDnsPassageiro(caso.Sistema, caso.Placa, caso.Pedida);
        ASSERT_EQ(aviso.has_value(), caso.Avisa) << caso.Nome;
        if (aviso)
        {
            EXPECT_EQ(aviso->Estado, ueAviso) << caso.Nome;
            EXPECT_EQ(aviso->Titulo, "O DNS volta a ser o do roteador na renovação do IP");
        }
    }
}

// Per the table, a nullopt adapter is never ready, and a DNS-only change is ready as soon as the
// adapter exists. A fixed change needs the requested address. An automatic one needs a DHCP
// address that is not empty, link-local or 0.0.0.0.
TEST(AdaptadorPronto, SegundoOTipoDeMudanca)
{
    TAdaptador semEndereco = Placa("", true);
    TAdaptador autoIp = Placa("169.254.3.4", true);
    TAdaptador zero = Placa("0.0.0.0", true);
    struct TCaso
    {
        const char* Nome;
        std::optional<TAdaptador> Placa;
        TConfigIP Nova;
        bool ApenasDns;
        bool Pronto;
    } casos[] = {
        {"gone", std::nullopt, TConfigIP::Automatica(), true, false},
        {"DNS only, present", Placa("10.0.0.9", false), SoDns("8.8.8.8"), true, true},
        {"fixed address reached", Placa("192.168.0.50", false), Fixa("192.168.0.50", "192.168.0.1"), false, true},
        {"fixed address not yet", Placa("192.168.0.20", true), Fixa("192.168.0.50", "192.168.0.1"), false, false},
        {"automatic with a lease", Placa("192.168.0.77", true), TConfigIP::Automatica(), false, true},
        {"automatic, old fixed address still on", Placa("192.168.0.50", false), TConfigIP::Automatica(), false,
         false},
        {"automatic, no address", semEndereco, TConfigIP::Automatica(), false, false},
        {"automatic, link-local", autoIp, TConfigIP::Automatica(), false, false},
        {"automatic, 0.0.0.0", zero, TConfigIP::Automatica(), false, false},
    };
    for (const TCaso& caso : casos)
        EXPECT_EQ(AdaptadorPronto(caso.Placa, caso.Nova, caso.ApenasDns), caso.Pronto) << caso.Nome;
}

namespace
{
/// The program's clock, moving only when the wait sleeps; AoAcordar runs after each round's sleep.
struct TTempoFalso
{
    // Relays each sleep to AoAcordar, which a test may set after construction. The lambda keeps
    // this; TRelogioInstalado cannot be copied, so neither can this struct, which keeps that
    // pointer valid.
    TTempoFalso()
    {
        Instalado.Relogio->AoDormir = [this](int ARodada) {
            if (AoAcordar)
                AoAcordar(ARodada);
        };
    }

    // One round is one sleep of the fake clock.
    int Rodadas() const { return Instalado.Relogio->Dormidas; }

    // Installs the fake clock for this object's life; its destruction installs nullptr.
    TRelogioInstalado Instalado;
    std::function<void(int)> AoAcordar;
};
} // namespace

// One sleep is counted even though the adapter is ready from the start. The lower-case name
// against the adapter's "Ethernet" expects the lookup to ignore case.
TEST_F(Aplicacao, EsperaSoDeDnsDuraUmaRodada)
{
    FInventario->Definir(Placa("192.168.0.20", true));
    TTempoFalso tempo;
    EXPECT_TRUE(AguardarAdaptador("ethernet", SoDns("8.8.8.8"), true, TEsperaAdaptador{}, NovoCancelamento()));
    EXPECT_EQ(tempo.Rodadas(), 1);
}

TEST_F(Aplicacao, EsperaAteAPlacaReceberOEnderecoDoRoteador)
{
    FInventario->Definir(Placa("192.168.0.50", false));
    TTempoFalso tempo;
    // The lease appears after the third sleep, and the wait succeeds on that same round: 3 rounds,
    // not 4.
    tempo.AoAcordar = [this](int ARodada) {
        if (ARodada == 3)
            FInventario->Definir(Placa("192.168.0.77", true));
    };
    EXPECT_TRUE(AguardarAdaptador("Ethernet", TConfigIP::Automatica(), false, TEsperaAdaptador{}, NovoCancelamento()));
    EXPECT_EQ(tempo.Rodadas(), 3);
}

TEST_F(Aplicacao, EsperaDesisteDepoisDeQuinzeSegundos)
{
    FInventario->Definir(Placa("192.168.0.20", true));
    TTempoFalso tempo;
    EXPECT_FALSE(
        AguardarAdaptador("Ethernet", Fixa("192.168.0.50", "192.168.0.1"), false, TEsperaAdaptador{}, NovoCancelamento()));
    // The elapsed time is tested after each round: 21 × 700 = 14700 goes on, 22 × 700 stops.
    EXPECT_EQ(tempo.Rodadas(), 22);
}

// The address already matches, but the check passed as last argument holds the wait until the DNS
// list is the router's, which arrives after round 2.
TEST_F(Aplicacao, EsperaTambemPeloQueOSistemaMostraDepoisDoEndereco)
{
    // The address is there at once; the DHCP client writes the resolver file a round later.
    FInventario->Definir(Placa("192.168.0.20", true, {"9.9.9.9"}));
    TTempoFalso tempo;
    tempo.AoAcordar = [this](int ARodada) {
        if (ARodada == 2)
            FInventario->Definir(Placa("192.168.0.20", true, {"192.168.0.1"}));
    };
    const auto confere = [](const TAdaptador& AAdaptador) { return AAdaptador.Dns == QStringList{"192.168.0.1"}; };
    EXPECT_TRUE(AguardarAdaptador("Ethernet", TConfigIP::Automatica(), false, TEsperaAdaptador{}, NovoCancelamento(),
                                  confere));
    EXPECT_EQ(tempo.Rodadas(), 2);

    // What never shows is not waited for beyond the limit.
    TTempoFalso outro;
    // outro installs its own clock over tempo's, so its rounds start from zero. The wait gives up
    // after 22 rounds, the same limit as an address that never arrives.
    const auto nunca = [](const TAdaptador&) { return false; };
    EXPECT_FALSE(AguardarAdaptador("Ethernet", SoDns("8.8.8.8"), true, TEsperaAdaptador{}, NovoCancelamento(), nunca));
    EXPECT_EQ(outro.Rodadas(), 22);
}

TEST_F(Aplicacao, EsperaParaQuandoOTokenECancelado)
{
    // No adapter at all, so only the cancellation can end this wait before its limit.
    FInventario->Definir(std::nullopt);
    const TToken token = NovoCancelamento();
    TTempoFalso tempo;
    // Cancelled after the second sleep: the wait returns false and makes no third round.
    tempo.AoAcordar = [token](int ARodada) {
        if (ARodada == 2)
            token->Cancelar();
    };
    EXPECT_FALSE(AguardarAdaptador("Ethernet", TConfigIP::Automatica(), false, TEsperaAdaptador{}, token));
    EXPECT_EQ(tempo.Rodadas(), 2);
}

TEST(EtapasDoAssistente, DnsSecundarioSoComDoisServidores)
{
    // etDns2 is in the wizard only when the adapter has a second server; Bits() compares the sets,
    // not their order.
    const TEtapas um = EtapasDoAssistente(Placa("192.168.0.20", true, {"8.8.8.8"}));
    const TEtapas dois = EtapasDoAssistente(Placa("192.168.0.20", true, {"8.8.8.8", "8.8.4.4"}));
    EXPECT_EQ(um.Bits(), TEtapas({etRoteador, etDns1, etInternet, etNomes}).Bits());
    EXPECT_EQ(dois.Bits(), TEtapas({etRoteador, etDns1, etDns2, etInternet, etNomes}).Bits());
}

namespace
{
// ATempo stays -1 when a step has no time; such results show an em dash as their Valor.
TResultadoEtapa Etapa(TEtapa AEtapa, TUIEstado AEstado, const QString& AAlvo, const QString& ADetalhe = {},
                      int ATempo = -1)
{
    return {AEtapa, AEstado, AAlvo, ADetalhe, ATempo};
}
} // namespace

TEST_F(Aplicacao, ItensDaVerificacaoEmPalavrasSimples)
{
    // Every step starts pending, then five are set: one per state, so one call checks how each
    // state is worded.
    TResultadosEtapas resultados = ResultadosIniciais(uePendente);
    // A time of 0 shows as "<1 ms", and an ok router replaces the given detail ("ignored") with
    // its own sentence.
    resultados[etRoteador] = Etapa(etRoteador, ueOk, "192.168.0.1", "ignored", 0);
    // An ok DNS server is named through FContexto's known names (Google), together with its
    // address.
    resultados[etDns1] = Etapa(etDns1, ueOk, "8.8.8.8", {}, 23);
    resultados[etDns2] = Etapa(etDns2, ueAviso, "10.9.9.9");
    resultados[etInternet] = Etapa(etInternet, ueFalha, "8.8.8.8", "Nenhum servidor da internet respondeu");
    // A step not tested reads "não testado" with an empty Valor.
    resultados[etNomes] = Etapa(etNomes, ueNenhum, "google.com");
    const TEtapas todas{etRoteador, etDns1, etDns2, etInternet, etNomes};

    const std::vector<TItemVerificacao> itens = ItensDaVerificacao(resultados, todas, FContexto);
    ASSERT_EQ(itens.size(), 5u);
    const TItemVerificacao esperados[] = {
        {ueOk, "O computador alcança o roteador", "192.168.0.1 respondeu", "<1 ms"},
        {ueOk, "O DNS principal responde", "Google 8.8.8.8", "23 ms"},
        // A warning without a sentence shows the server it tested.
        {ueAviso, "O DNS secundário não respondeu", "10.9.9.9", "\u2014"},
        {ueFalha, "A internet não respondeu", "Nenhum servidor da internet respondeu", "\u2014"},
        {ueNenhum, "Os sites abrem pelo nome", "não testado", ""},
    };
    for (std::size_t i = 0; i < itens.size(); ++i)
    {
        EXPECT_EQ(itens[i].Estado, esperados[i].Estado) << i;
        EXPECT_EQ(itens[i].Titulo, esperados[i].Titulo) << i;
        EXPECT_EQ(itens[i].Detalhe, esperados[i].Detalhe) << i;
        EXPECT_EQ(itens[i].Valor, esperados[i].Valor) << i;
    }
}

TEST_F(Aplicacao, RoteadorQueIgnoraPingContinuaAlcancado)
{
    TResultadosEtapas resultados = ResultadosIniciais(uePendente);
    // A router that answers but not ping is a warning: it keeps the "reached" title and shows the
    // step's own detail. Only a failure switches the title.
    resultados[etRoteador] =
        Etapa(etRoteador, ueAviso, "192.168.0.1", "192.168.0.1 responde, mas não responde a ping");
    const std::vector<TItemVerificacao> aviso = ItensDaVerificacao(resultados, {etRoteador}, FContexto);
    ASSERT_EQ(aviso.size(), 1u);
    EXPECT_EQ(aviso[0].Estado, ueAviso);
    EXPECT_EQ(aviso[0].Titulo, "O computador alcança o roteador");
    EXPECT_EQ(aviso[0].Detalhe, "192.168.0.1 responde, mas não responde a ping");

    resultados[etRoteador] = Etapa(etRoteador, ueFalha, "192.168.0.1", "192.168.0.1 não respondeu");
    EXPECT_EQ(ItensDaVerificacao(resultados, {etRoteador}, FContexto)[0].Titulo, "O computador não alcança o roteador");
}

TEST_F(Aplicacao, ItensDaVerificacaoPendentesEPassosDeSucesso)
{
    TResultadosEtapas resultados = ResultadosIniciais(uePendente);
    const TEtapas etapas{etDns1, etInternet, etNomes};
    // While pending, every item says "testando…" and shows no value.
    for (const TItemVerificacao& item : ItensDaVerificacao(resultados, etapas, FContexto))
    {
        EXPECT_EQ(item.Detalhe, "testando…") << item.Titulo.toStdString();
        EXPECT_TRUE(item.Valor.isEmpty());
    }

    // On success each step words its detail its own way: the server alone, "ping" with the
    // address, and the name with "encontrado".
    resultados[etDns1] = Etapa(etDns1, ueOk, "10.0.0.53", {}, 5);
    resultados[etInternet] = Etapa(etInternet, ueOk, "8.8.8.8", {}, 12);
    resultados[etNomes] = Etapa(etNomes, ueOk, "google.com", {}, 7);
    const std::vector<TItemVerificacao> itens = ItensDaVerificacao(resultados, etapas, FContexto);
    ASSERT_EQ(itens.size(), 3u);
    EXPECT_EQ(itens[0].Detalhe, "10.0.0.53");
    EXPECT_EQ(itens[1].Detalhe, "ping 8.8.8.8");
    EXPECT_EQ(itens[2].Detalhe, "google.com encontrado");
}

TEST(DescreverConclusao, TituloSubtituloEOfertas)
{
    const TEtapas comDns2{etRoteador, etDns1, etDns2, etInternet, etNomes};
    const TResultadosEtapas pendentes = ResultadosIniciais(uePendente);
    TResultadosEtapas tudoOk = pendentes;
    for (TResultadoEtapa& r : tudoOk)
        r.Estado = ueOk;
    TResultadosEtapas dns2Aviso = tudoOk;
    dns2Aviso[etDns2].Estado = ueAviso;
    TResultadosEtapas roteadorFalhou = tudoOk;
    roteadorFalhou[etRoteador].Estado = ueFalha;
    // A step outside the set never counts.
    TResultadosEtapas provedorFalhou = tudoOk;
    provedorFalhou[etProvedor].Estado = ueFalha;

    const QString pronto = "Pronto! A internet está funcionando";
    const QString problema = "Configuração aplicada, mas há um problema";
    const QString restaurada = "A configuração anterior foi restaurada";
    const QString usa = "A placa Ethernet agora usa o IP 192.168.0.50.";
    const QString desfazer = "Se a internet não voltar, clique em Desfazer alteração.";
    const QString sumiu = "A placa Ethernet não foi encontrada depois da alteração.";
    struct TCaso
    {
        const char* Nome;
        TResultadosEtapas Resultados;
        bool Desfazendo;
        bool Verificado;
        QString IP;
        QString Titulo;
        QString Subtitulo;
        bool Desfazer;
        bool TrocaDns2;
        bool ComoPedido = true;
    } casos[] = {
        {"all passed", tudoOk, false, true, "192.168.0.50", pronto, usa, true, false},
        {"secondary DNS warning", dns2Aviso, false, true, "192.168.0.50", pronto, usa, true, true},
        {"router failed", roteadorFalhou, false, true, "192.168.0.50", problema, usa + " " + desfazer, true, false},
        {"failure outside the set", provedorFalhou, false, true, "192.168.0.50", pronto, usa, true, false},
        {"router failed, no address", roteadorFalhou, false, true, "", problema, desfazer, true, false},
        {"undone, router failed", roteadorFalhou, true, true, "192.168.0.20", restaurada,
         "A placa Ethernet agora usa o IP 192.168.0.20.", false, false},
        {"undone, secondary DNS warning", dns2Aviso, true, true, "192.168.0.20", restaurada,
         "A placa Ethernet agora usa o IP 192.168.0.20.", false, false},
        {"adapter gone", pendentes, false, false, "", problema, sumiu + " " + desfazer, true, false},
        {"adapter gone after undo", pendentes, true, false, "", restaurada, sumiu, false, false},
        {"not as asked", tudoOk, false, true, "192.168.0.50", problema, usa + " " + desfazer, true, false, false},
        {"undone, not as asked", tudoOk, true, true, "192.168.0.20", "A configuração anterior não voltou por inteiro",
         "A placa Ethernet agora usa o IP 192.168.0.20.", false, false, false},
    };
    for (const TCaso& caso : casos)
    {
        // An unverified run passes no steps, the case where the adapter was not found after the
        // change.
        const TEtapas etapas = caso.Verificado ? comDns2 : TEtapas{};
        const TConclusaoAplicar conclusao =
            DescreverConclusao(caso.Resultados, etapas, caso.Desfazendo, "Ethernet", caso.Verificado, caso.IP,
                               caso.ComoPedido);
        EXPECT_EQ(conclusao.Titulo, caso.Titulo) << caso.Nome;
        EXPECT_EQ(conclusao.Subtitulo, caso.Subtitulo) << caso.Nome;
        EXPECT_EQ(conclusao.OferecerDesfazer, caso.Desfazer) << caso.Nome;
        EXPECT_EQ(conclusao.OferecerTrocaDns2, caso.TrocaDns2) << caso.Nome;
        // A result not as asked must also raise Problema, checked only for those cases.
        if (!caso.ComoPedido)
        {
            EXPECT_TRUE(conclusao.Problema) << caso.Nome;
        }
    }
}

TEST(TextosPermissao, ComoAdministradorNenhumaSenhaEPrometida)
{
    const TTextosPermissao usuario = TextosPermissao(false);
    EXPECT_EQ(usuario.Formulario, "O " SISTEMA " vai pedir permissão de administrador. Depois dá para desfazer com um clique.");
#ifdef Q_OS_WIN
    // Windows asks for consent in its own prompt, Linux's agent for the password.
    EXPECT_EQ(usuario.Revisao, "O Windows vai pedir permissão de administrador. Clique em Sim na janela que aparecer.");
    EXPECT_EQ(usuario.Aplicando, "Aceite o pedido de permissão do Windows. A conexão pode cair por alguns segundos.");
#else
    EXPECT_EQ(usuario.Revisao, "O sistema vai pedir a senha de administrador. Digite-a na janela que aparecer.");
    EXPECT_TRUE(usuario.Aplicando.contains("senha")) << usuario.Aplicando.toStdString();
#endif

    // Already administrator: no text promises a password prompt or asks to type one, as the loop
    // below checks.
    const TTextosPermissao administrador = TextosPermissao(true);
    EXPECT_EQ(administrador.Formulario, "Depois dá para desfazer com um clique.");
    EXPECT_EQ(administrador.Revisao, "O programa já tem permissão de administrador: nenhuma senha será pedida.");
    EXPECT_EQ(administrador.Aplicando, "Aplicando a nova configuração. A conexão pode cair por alguns segundos.");
    for (const QString& texto : {administrador.Formulario, administrador.Revisao, administrador.Aplicando})
        EXPECT_FALSE(texto.contains("vai pedir") || texto.contains("Digite")) << texto.toStdString();
}

TEST(DescreverFalha, ConsentimentoRecusadoOuConfiguracaoRecusada)
{
    // A refused consent changes nothing and is a warning, not a failure.
    const TFalhaAplicar recusado = DescreverFalha({false, true, {}});
    EXPECT_EQ(recusado.Titulo, "Nada foi alterado");
    EXPECT_EQ(recusado.Estado, ueAviso);
    EXPECT_EQ(recusado.TituloAviso, "A permissão de administrador não foi concedida.");
#ifdef Q_OS_WIN
    EXPECT_EQ(recusado.TextoAviso, "Para mudar o IP o Windows precisa da sua autorização. Clique em Tentar de novo e "
                                   "escolha Sim.");
#else
    EXPECT_TRUE(recusado.TextoAviso.contains("senha")) << recusado.TextoAviso.toStdString();
#endif

    // A failure that carries a system message shows it verbatim as the warning text.
    const TFalhaAplicar comMensagem = DescreverFalha({false, false, "nmcli: invalid address"});
    EXPECT_EQ(comMensagem.Titulo, "Não foi possível aplicar");
    EXPECT_EQ(comMensagem.Estado, ueFalha);
    EXPECT_EQ(comMensagem.TituloAviso, "Erro ao atualizar o ip, tente novamente");
    EXPECT_EQ(comMensagem.TextoAviso, "nmcli: invalid address");

    // A default-built result gets the generic "system refused the configuration" text.
    EXPECT_EQ(DescreverFalha({}).TextoAviso, "O " SISTEMA " recusou a configuração. Confira os endereços e tente de novo.");
}

TEST(DescreverFalha, CadaDesfechoDaCopiaElevadaTemSeuTexto)
{
    // Each outcome code of the elevated copy has its own title and text. Only the refused script
    // carries a message, appended after a newline.
    const struct
    {
        int Codigo;
        QString Mensagem;
        QString Titulo;
        QString TituloAviso;
        QString TextoAviso;
    } casos[] = {
        {CodigoRoteiroAusente, "", "Nada foi alterado", "O pedido de mudança não chegou ao " SISTEMA ".",
         "Nenhum comando foi executado. Tente de novo."},
        {CodigoRoteiroRecusado, "linha 2: lo não é uma placa de rede listada", "Nada foi alterado",
         "O " SISTEMA " recusou o pedido inteiro.",
         "O pedido chegou incompleto ou com um comando que o app não faz, então nenhum comando foi executado. Tente de "
         "novo.\nlinha 2: lo não é uma placa de rede listada"},
        {CodigoPrazoEsgotado, "", "Não foi possível aplicar", "A mudança passou do tempo limite.",
         "O " SISTEMA " parou a mudança depois de 2 minutos e parte dela pode ter sido feita. Confira a placa de rede e "
         "tente de novo."},
        {CodigoResultadoPerdido, "", "Não foi possível aplicar", "Não deu para saber se a mudança foi feita.",
         "O " SISTEMA " não devolveu o resultado da mudança. Confira a placa de rede e tente de novo."},
    };
    for (const auto& caso : casos)
    {
        TResultadoAplicar resultado;
        resultado.Codigo = caso.Codigo;
        resultado.Mensagem = caso.Mensagem;
        const TFalhaAplicar falha = DescreverFalha(resultado);
        EXPECT_EQ(falha.Titulo, caso.Titulo) << caso.Codigo;
        EXPECT_EQ(falha.Estado, ueFalha) << caso.Codigo;
        EXPECT_EQ(falha.TituloAviso, caso.TituloAviso) << caso.Codigo;
        EXPECT_EQ(falha.TextoAviso, caso.TextoAviso) << caso.Codigo;
    }
}
