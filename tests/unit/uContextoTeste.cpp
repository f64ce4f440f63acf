/*
 * Tests for TContexto, which is built on a settings file in a temporary folder. It keeps the
 * adapter list and the selected adapter, forwards service calls to an attached window, names DNS
 * servers from the catalogue and the selected adapter's gateway, and picks the saved profile that
 * matches the selected adapter. The fake window counts each service call and records the arguments
 * of each Aplicar, and a test can preset what it answers. Before a window is attached, every
 * service call must do nothing and answer false or empty.
 */
#include <gtest/gtest.h>

#include "uImpressaoQt.h"
#include "uJanelaFalsa.h"

#include <functional>
#include <utility>
#include <vector>

#include <QTemporaryDir>

#include "app/uContexto.h"

namespace
{
// Builds a connected adapter with an optional gateway; all other fields keep their defaults.
TAdaptador Adaptador(const QString& ANome, const QString& AGateway = {})
{
    TAdaptador a;
    a.Nome = ANome;
    a.Conectado = true;
    a.Gateway = AGateway;
    return a;
}

// A manual configuration with a fixed mask and gateway; the caller chooses the address and both
// DNS servers, and an empty string leaves that server unset.
TConfigIP Fixa(const QString& AIP, const QString& ADns1, const QString& ADns2)
{
    TConfigIP config;
    config.Modo = miManual;
    config.IP = AIP;
    config.Mascara = "255.255.255.0";
    config.Gateway = "192.168.0.1";
    config.DnsAutomatico = false;
    config.Dns1 = ADns1;
    config.Dns2 = ADns2;
    return config;
}

TPerfil Perfil(const QString& ANome, const TConfigIP& AConfig)
{
    TPerfil perfil;
    perfil.Nome = ANome;
    perfil.Config = AConfig;
    return perfil;
}

class Contexto : public ::testing::Test
{
protected:
    QTemporaryDir FPasta;
    // FPasta is declared before FContexto, so it is constructed first and filePath already names a
    // real temporary folder.
    TContexto FContexto{FPasta.filePath("config.ini")};
};
} // namespace

TEST_F(Contexto, SelecionaPeloNomeEmQualquerCaixaSenaoOPrimeiro)
{
    // The lookup ignores case: WI-FI selects Wi-Fi. An unknown name falls back to the first
    // adapter, and an empty list leaves no selection, so Atual returns nullptr.
    FContexto.DefinirAdaptadores({Adaptador("Ethernet"), Adaptador("Wi-Fi"), Adaptador("VPN")}, "WI-FI");
    ASSERT_NE(FContexto.Atual(), nullptr);
    EXPECT_EQ(FContexto.Atual()->Nome, "Wi-Fi");

    FContexto.Selecionar("Bluetooth");
    EXPECT_EQ(FContexto.Atual()->Nome, "Ethernet");

    FContexto.DefinirAdaptadores({}, "Wi-Fi");
    EXPECT_EQ(FContexto.Atual(), nullptr);
}

TEST_F(Contexto, SemJanelaOsServicosNaoFazemNadaEComElaChegamAEla)
{
    EXPECT_FALSE(FContexto.TemJanela());
    // With no window, Aplicar reports false and SugerirIP is empty. The calls that follow only
    // have to return without effect.
    EXPECT_FALSE(FContexto.Aplicar(TConfigIP::Automatica(), "", false));
    EXPECT_TRUE(FContexto.SugerirIP().isEmpty());
    FContexto.Navegar(pgDns);
    FContexto.Recarregar();
    FContexto.Diagnosticar();
    FContexto.MedirVelocidade();
    FContexto.PerfisMudaram();

    TJanelaFalsa janela;
    janela.Sugestao = "192.168.0.201";
    // From here on every call is counted by the fake window.
    FContexto.DefinirJanela(janela);
    EXPECT_TRUE(FContexto.TemJanela());
    FContexto.Navegar(pgDns);
    EXPECT_EQ(janela.Navegacoes, std::vector<TPaginaId>{pgDns});
    // Aplicar passes on the window's answer: false while Aplicou is unset and true after. Both
    // calls are recorded, so the second one is at index 1.
    EXPECT_FALSE(FContexto.Aplicar(TConfigIP::Automatica(), "", false));
    janela.Aplicou = true;
    const TConfigIP fixa = Fixa("192.168.0.50", "8.8.8.8", "");
    EXPECT_TRUE(FContexto.Aplicar(fixa, "Casa", true));
    ASSERT_EQ(janela.Aplicacoes.size(), 2u);
    EXPECT_TRUE(janela.Aplicacoes[1].Config.Igual(fixa));
    EXPECT_EQ(janela.Aplicacoes[1].NomePerfil, "Casa");
    EXPECT_TRUE(janela.Aplicacoes[1].ApenasDns);
    EXPECT_EQ(FContexto.SugerirIP(), "192.168.0.201");

    // Each call is paired with the counter it should raise. Checking for exactly 1 after each
    // call, in order, would catch a call that also raised a counter belonging to a later entry.
    const std::vector<std::pair<std::function<void()>, const int*>> servicos{
        {[&] { FContexto.Recarregar(); }, &janela.Recargas},
        {[&] { FContexto.Diagnosticar(); }, &janela.Diagnosticos},
        {[&] { FContexto.MedirVelocidade(); }, &janela.Medicoes},
        {[&] { FContexto.PerfisMudaram(); }, &janela.AvisosDePerfis},
    };
    for (const auto& [chamar, contagem] : servicos)
    {
        chamar();
        EXPECT_EQ(*contagem, 1);
    }
    // Only the SugerirIP made after the window was attached reaches it; the one made earlier does
    // not.
    EXPECT_EQ(janela.Sugestoes, 1);
    EXPECT_EQ(janela.Navegacoes.size(), 1u) << "each call reaches only its own service";
}

TEST_F(Contexto, NomesDeServidoresDns)
{
    FContexto.DefinirAdaptadores({Adaptador("Ethernet", "192.168.0.1")}, "Ethernet");
    // Lookup order: empty gives empty, then a catalogue address gives the provider's name, then
    // the selected adapter's gateway gives Roteador, and any other address comes back as itself.
    EXPECT_EQ(FContexto.NomeDoServidorDns(""), "");
    EXPECT_EQ(FContexto.NomeDoServidorDns("1.0.0.1"), "CloudFlare");
    EXPECT_EQ(FContexto.NomeDoServidorDns("192.168.0.1"), "Roteador");
    EXPECT_EQ(FContexto.NomeDoServidorDns("10.9.9.9"), "10.9.9.9");

    // A router that happens to use a catalogue address is named after the provider.
    FContexto.DefinirAdaptadores({Adaptador("Ethernet", "8.8.8.8")}, "Ethernet");
    EXPECT_EQ(FContexto.NomeDoServidorDns("8.8.8.8"), "Google");

    // NomeDoDns says Do roteador for automatic DNS and for manual DNS with an empty first server;
    // otherwise it names the first server, here QUAD9 for 9.9.9.9.
    EXPECT_EQ(FContexto.NomeDoDns(TConfigIP::Automatica()), "Do roteador");
    EXPECT_EQ(FContexto.NomeDoDns(Fixa("192.168.0.5", "", "")), "Do roteador");
    EXPECT_EQ(FContexto.NomeDoDns(Fixa("192.168.0.5", "9.9.9.9", "")), "QUAD9");
    EXPECT_EQ(TContexto::DescreverModo(Fixa("192.168.0.5", "", "")), "IP fixo (manual)");
    EXPECT_EQ(TContexto::DescreverModo(TConfigIP::Automatica()), "IP automático (DHCP)");
}

TEST_F(Contexto, PerfilEmUso)
{
    TAdaptador fixo = Adaptador("Ethernet", "192.168.0.1");
    fixo.IPs = {"192.168.0.50"};
    fixo.Prefixo = 24;
    fixo.DnsManual = true;
    fixo.Dns = {"8.8.8.8"};
    FContexto.DefinirAdaptadores({fixo}, "Ethernet");

    const TListaPerfis perfis = {
        Perfil("Com secundário", Fixa("192.168.0.50", "8.8.8.8", "8.8.4.4")),
        Perfil("Escritório", Fixa("192.168.0.50", "8.8.8.8", "")),
        Perfil("Cópia", Fixa("192.168.0.50", "8.8.8.8", "")),
        Perfil("Casa", TConfigIP::Automatica()),
    };
    const TPerfil* emUso = FContexto.PerfilEmUso(perfis);
    ASSERT_NE(emUso, nullptr);
    EXPECT_EQ(emUso->Nome, "Escritório");

    TAdaptador dhcp = Adaptador("Wi-Fi", "192.168.0.1");
    dhcp.DhcpHabilitado = true;
    dhcp.IPs = {"192.168.0.77"};
    FContexto.DefinirAdaptadores({dhcp}, "Wi-Fi");
    // A DHCP adapter matches the automatic profile Casa, whatever address it received.
    emUso = FContexto.PerfilEmUso(perfis);
    ASSERT_NE(emUso, nullptr);
    EXPECT_EQ(emUso->Nome, "Casa");

    FContexto.DefinirAdaptadores({}, "");
    // With no adapter selected, no profile can match.
    EXPECT_EQ(FContexto.PerfilEmUso(perfis), nullptr);
}

TEST_F(Contexto, LiberaOsRepositoriosComAConexaoCompartilhada)
{
    FContexto.Perfis = std::make_unique<TRepositorioPerfis>(FPasta.filePath("db.sdb"));
    // The speed repository is given the profile repository's connection, so saving and summarising
    // one test shows that both work over that one connection.
    FContexto.Velocidades = std::make_unique<TRepositorioVelocidades>(FContexto.Perfis->Conexao());
    TTesteVelocidade teste;
    teste.DataHora = QDateTime::currentDateTime();
    FContexto.Velocidades->Salvar(teste);
    EXPECT_EQ(FContexto.Velocidades->Resumo().Quantidade, 1);
}
