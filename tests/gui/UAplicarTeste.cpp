/*
 * GUI tests for the apply window TFAplicar, driven through its buttons and checked through its
 * visible texts, result lists and phases. A fake elevated apply (TOperacaoFalsa) stands in for the
 * privileged operation: it answers from a per-test script and, on success, rewrites a one-adapter
 * fake inventory that is installed as the IInventarioAdaptadores service, so the window's later
 * checks read the adapter as the system would show it. The fake probes succeed by default, and
 * single tests override one address to make it fail. The inventory and the recorded calls are
 * locked because the apply runs on a worker while the test thread reads them. Segurar and
 * Liberacao hold that worker until a test releases it.
 */
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include "base/uServico.h"
#include "app/uContexto.h"
#include "dialogs/UAplicar.h"
#include "kit/uUIKit.h"
#include "uImpressaoQt.h"
#include "uDescricaoFixa.h"
#include "uJanelaFalsa.h"
#include "uSondasFalsas.h"

using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;

// The texts name the system as its users know it.
#ifdef Q_OS_WIN
#define SISTEMA "Windows"
#else
// Pasted into expected texts by string-literal concatenation, so "O " SISTEMA " usa..." becomes
// one literal for each platform.
#define SISTEMA "sistema"
#endif

namespace
{

/// @brief The system's adapter list with one adapter, changed by the fake apply from a worker.
class TInventarioUnico : public IInventarioAdaptadores
{
public:
    // Called from the fake apply on the worker thread, while the window may be reading through Ler
    // on its own thread, hence the lock.
    void Definir(std::optional<TAdaptador> AAdaptador)
    {
        std::lock_guard trava(FTrava);
        FAdaptador = std::move(AAdaptador);
    }
    // Returns a copy taken under the lock, so the caller never holds a reference into the shared
    // optional.
    std::optional<TAdaptador> Atual()
    {
        std::lock_guard trava(FTrava);
        return FAdaptador;
    }

    // An absent adapter gives an empty list, which is how PlacaSome makes the adapter disappear
    // from the window's view after an apply.
    TListaAdaptadores Ler() override
    {
        std::lock_guard trava(FTrava);
        return FAdaptador ? TListaAdaptadores{*FAdaptador} : TListaAdaptadores{};
    }
    // No route lookup or traffic statistics are needed by these tests: the route is always unknown
    // and the statistics are always default.
    std::optional<uint32_t> InterfaceDaRota(const QString&) override { return std::nullopt; }
    TEstatisticasPlaca Estatisticas(uint32_t) override { return {}; }

private:
    std::mutex FTrava;
    std::optional<TAdaptador> FAdaptador;
};

TAdaptador PlacaInicial()
{
    TAdaptador placa;
    placa.Nome = "Ethernet";
    placa.Conectado = true;
    placa.DhcpHabilitado = true;
    placa.IPs = {"192.168.0.20"};
    placa.Prefixo = 24;
    placa.Gateway = "192.168.0.1";
    placa.Dns = {"192.168.0.1"};
    return placa;
}

// The adapter as the system would show it once ANova went through.
TAdaptador Aplicada(TAdaptador APlaca, const TConfigIP& ANova, bool AApenasDns)
{
    if (!AApenasDns)
    {
        APlaca.DhcpHabilitado = ANova.Modo == miAutomatico;
        APlaca.IPs = {ANova.Modo == miManual ? ANova.IP : QStringLiteral("192.168.0.20")};
        APlaca.Gateway = ANova.Modo == miManual ? ANova.Gateway : QStringLiteral("192.168.0.1");
    }
    APlaca.DnsManual = !ANova.DnsAutomatico;
    APlaca.Dns = ANova.DnsAutomatico ? QStringList{APlaca.Gateway} : QStringList{ANova.Dns1};
    if (!ANova.DnsAutomatico && !ANova.Dns2.isEmpty())
        APlaca.Dns << ANova.Dns2;
    return APlaca;
}

// One call the window made to the apply, kept so tests can compare it with Fixa, SoDns or the
// initial configuration and with the DNS-only flag.
struct TChamada
{
    TConfigIP Config;
    bool ApenasDns;
};

/// @brief The elevated apply, faked: answers from a script (success when it runs out),
/// changes the fake system on success, and can be held until the test releases it.
struct TOperacaoFalsa
{
    // Guards Respostas and Chamadas. The worker pops answers and records calls while the test
    // thread reads them through Feitas.
    std::mutex Trava;
    std::deque<TResultadoAplicar> Respostas;
    std::vector<TChamada> Chamadas;
    // On a successful apply the adapter vanishes from the inventory instead of changing.
    bool PlacaSome = false;
    /// The system reports success but keeps the adapter as it was.
    bool NadaMuda = false;
    /// The system takes the address but keeps its DNS servers.
    bool DnsNaoMuda = false;
    // With Segurar set, Executar blocks here before it records anything, so a test can see Feitas
    // still empty while the window shows its waiting state.
    QSemaphore Liberacao;
    bool Segurar = false;
    std::shared_ptr<TInventarioUnico> Inventario;

    // Order of steps: optionally wait, record the call, take the next scripted answer or fall back
    // to plain success, and change the inventory only when that answer succeeded and NadaMuda is
    // off. DnsNaoMuda then puts the old DNS fields back, so only the address part is taken.
    TResultadoAplicar Executar(const QString& ANome, const TConfigIP& ANova, bool AApenasDns)
    {
        EXPECT_EQ(ANome, "Ethernet");
        // The wait comes before the lock, so a held call never blocks Feitas on the test thread.
        if (Segurar)
            Liberacao.acquire();
        std::lock_guard trava(Trava);
        Chamadas.push_back({ANova, AApenasDns});
        // The default answer is plain success. The scripts use {false, true, {}} for a refused
        // administrator prompt and {false, false, message} for a system refusal whose message the
        // window shows.
        TResultadoAplicar resposta{true, false, {}};
        if (!Respostas.empty())
        {
            resposta = Respostas.front();
            Respostas.pop_front();
        }
        if (resposta.Sucesso && !NadaMuda)
        {
            const TAdaptador antes = *Inventario->Atual();
            TAdaptador depois = Aplicada(antes, ANova, AApenasDns);
            if (DnsNaoMuda)
            {
                depois.Dns = antes.Dns;
                depois.DnsManual = antes.DnsManual;
            }
            Inventario->Definir(PlacaSome ? std::nullopt : std::optional(depois));
        }
        return resposta;
    }

    // Returns a copy so tests can index it after the lock is released, even while the worker keeps
    // running.
    std::vector<TChamada> Feitas()
    {
        std::lock_guard trava(Trava);
        return Chamadas;
    }
};

TConfigIP Fixa()
{
    TConfigIP config;
    config.Modo = miManual;
    config.IP = "192.168.0.50";
    config.Mascara = "255.255.255.0";
    config.Gateway = "192.168.0.1";
    config.DnsAutomatico = false;
    config.Dns1 = "8.8.8.8";
    config.Dns2 = "9.9.9.9";
    return config;
}

TConfigIP SoDns()
{
    TConfigIP config = TConfigIP::Automatica();
    config.DnsAutomatico = false;
    config.Dns1 = "1.1.1.1";
    config.Dns2 = "9.9.9.9";
    return config;
}

class Assistente : public ::testing::Test
{
protected:
    // The fake operation must hold the inventory before any apply can run. The inventory is
    // installed as the service the window's checks query. The context gets a profile store in the
    // test's temporary folder and the same initial adapter.
    Assistente()
    {
        FOperacao->Inventario = FInventario;
        FInventario->Definir(PlacaInicial());
        TServico<IInventarioAdaptadores>::Instalar(FInventario);
        FContexto.Perfis = std::make_unique<TRepositorioPerfis>(FPasta.filePath("db.sdb"));
        FContexto.DefinirAdaptadores({PlacaInicial()}, "Ethernet");
        FContexto.DefinirJanela(FJanela);

        // Every probe succeeds by default. Tests narrow a single call with its own ON_CALL (one
        // DNS server, the router's echo) to make only that check fail.
        ON_CALL(*FSondas, EcoIPv4(_, _, _)).WillByDefault([](const QString& AIP, uint32_t, uint8_t) {
            return Eco(AIP, 2);
        });
        ON_CALL(*FSondas, ConsultarDns(_, _, _)).WillByDefault(Return(TResultadoTempo{true, 9}));
        ON_CALL(*FSondas, ResolverNome(_)).WillByDefault(Return(TResultadoTempo{true, 5}));
        ON_CALL(*FSondas, TestarHttp()).WillByDefault(Return(TResultadoTempo{true, 30}));
    }
    // Four permits are more than any test holds, so a worker still blocked in Executar returns
    // before the fake is released. The service is then cleared so no later test sees this
    // inventory.
    ~Assistente() override
    {
        // A held apply must not outlive the test on its worker.
        FOperacao->Liberacao.release(4);
        TServico<IInventarioAdaptadores>::Instalar(nullptr);
    }

    // The adapter wait is kept short (IntervaloMs 1, LimiteMs 50) so phases settle quickly. The
    // callback captures the shared_ptr, so the fake stays alive for a worker even after the window
    // is destroyed. The window is shown and exposed before returning, so mouse clicks reach it.
    std::unique_ptr<TFAplicar> Abrir(const TConfigIP& ANova, const QString& APerfil = {}, bool AApenasDns = false)
    {
        TEsperaAdaptador espera;
        espera.IntervaloMs = 1;
        espera.LimiteMs = 50;
        auto janela = std::make_unique<TFAplicar>(
            nullptr, FContexto, PlacaInicial(), ANova, APerfil, AApenasDns,
            [operacao = FOperacao](const QString& ANome, const TConfigIP& AConfig, bool ADns) {
                return operacao->Executar(ANome, AConfig, ADns);
            },
            espera);
        janela->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(janela.get()));
        return janela;
    }

    // Looks a child up by object name. A missing one fails the test with that name printed,
    // instead of asserting inside a helper.
    template <typename T>
    static T* Filho(QWidget* AJanela, const char* ANome)
    {
        T* filho = AJanela->findChild<T*>(QLatin1String(ANome));
        EXPECT_NE(filho, nullptr) << ANome;
        return filho;
    }
    static TUIBotao* Botao(QWidget* AJanela, const char* ANome) { return Filho<TUIBotao>(AJanela, ANome); }
    static QString Texto(QWidget* AJanela, const char* ANome) { return Filho<TUIRotulo>(AJanela, ANome)->Texto(); }
    static void Clicar(QWidget* AJanela, const char* ANome)
    {
        QTest::mouseClick(Botao(AJanela, ANome), Qt::LeftButton);
    }
    // Polls for up to 10 s while Qt processes events, which lets results queued by the worker
    // reach the window. Tests assert on the return value so a timeout stops them.
    static bool AguardarFase(const TFAplicar& AJanela, TFaseAplicar AFase)
    {
        return QTest::qWaitFor([&] { return AJanela.Fase() == AFase; }, 10000);
    }

    // Declared first so the folder exists before FContexto and the profile store build their file
    // paths from it. Members are destroyed in reverse order.
    QTemporaryDir FPasta;
    TJanelaFalsa FJanela;
    TContexto FContexto{FPasta.filePath("config.ini")};
    // Shared by the fixture, the fake operation and the installed service.
    std::shared_ptr<TInventarioUnico> FInventario = std::make_shared<TInventarioUnico>();
    std::shared_ptr<TOperacaoFalsa> FOperacao = std::make_shared<TOperacaoFalsa>();
    // NiceMock keeps calls no test set expectations for from producing warnings.
    TSondasInstaladas<NiceMock<TSondasFalsas>> FSondas;
};

} // namespace

// The review lists six rows with row 1 as the address (old to new). Going back rejects the dialog
// without ever calling the apply.
TEST_F(Assistente, RevisaoMostraOQueMudaEPedePermissao)
{
    auto janela = Abrir(Fixa());
    EXPECT_EQ(janela->windowTitle(), "Aplicar configuração — Ethernet");
    EXPECT_EQ(janela->Fase(), faRevisar);
    EXPECT_EQ(Filho<TUIPassos>(janela.get(), "passos")->Atual(), 0);
    EXPECT_EQ(Texto(janela.get(), "titulo"), "Aplicar esta configuração na placa Ethernet?");

    TUITabela* tabela = Filho<TUITabela>(janela.get(), "tabelaRevisao");
    ASSERT_EQ(tabela->Count(), 6);
    EXPECT_EQ(tabela->Linha(1)->Celulas, QStringList({"Endereço IP", "192.168.0.20", "192.168.0.50"}));
    EXPECT_TRUE(tabela->Linha(1)->Destaque);
    EXPECT_FALSE(tabela->Linha(3)->Destaque) << "same router";
    EXPECT_TRUE(Filho<QWidget>(janela.get(), "painelRevisar")->isVisible());

    TUIBotao* principal = Botao(janela.get(), "botaoPrincipal");
    EXPECT_EQ(principal->Caption(), "Aplicar agora");
    EXPECT_TRUE(principal->Escudo());
    EXPECT_EQ(Botao(janela.get(), "botaoSecundario")->Caption(), "Voltar e editar");
    EXPECT_FALSE(Botao(janela.get(), "botaoDesfazer")->isVisible());

    Clicar(janela.get(), "botaoSecundario");
    EXPECT_FALSE(janela->isVisible());
    EXPECT_EQ(janela->result(), QDialog::Rejected);
    EXPECT_FALSE(janela->Aplicou());
    EXPECT_TRUE(FOperacao->Feitas().empty());
}

// A success with a profile name makes one full (not DNS-only) call, reaches step 3 with six
// passing checks, and stores the profile with its last-use time set. Concluir then accepts.
TEST_F(Assistente, SucessoVerificaSalvaOPerfilEConclui)
{
    auto janela = Abrir(Fixa(), "Escritório");
    Clicar(janela.get(), "botaoPrincipal");
    ASSERT_TRUE(AguardarFase(*janela, faConcluido));

    ASSERT_EQ(FOperacao->Feitas().size(), 1u);
    EXPECT_TRUE(FOperacao->Feitas()[0].Config.Igual(Fixa()));
    EXPECT_FALSE(FOperacao->Feitas()[0].ApenasDns);

    EXPECT_EQ(Filho<TUIPassos>(janela.get(), "passos")->Atual(), 3);
    EXPECT_FALSE(Filho<TUIPassos>(janela.get(), "passos")->Problema());
    EXPECT_EQ(Texto(janela.get(), "titulo"), "Pronto! A internet está funcionando");
    EXPECT_EQ(Texto(janela.get(), "subtitulo"), "A placa Ethernet agora usa o IP 192.168.0.50.");
    TUIListaResultados* lista = Filho<TUIListaResultados>(janela.get(), "listaResultados");
    ASSERT_EQ(lista->Count(), 6) << "router, two DNS servers, internet, names, the adapter as asked";
    for (int i = 0; i < lista->Count(); ++i)
        EXPECT_EQ(lista->Item(i)->Estado, ueOk) << lista->Item(i)->Titulo.toStdString();
    EXPECT_EQ(lista->Item(0)->Detalhe, "192.168.0.1 respondeu");
    EXPECT_EQ(lista->Item(5)->Titulo, "A placa está com o IP pedido");
    EXPECT_EQ(lista->Item(5)->Detalhe, "192.168.0.50/24 · 192.168.0.1 · DNS 8.8.8.8 · 9.9.9.9");

    TUIAviso* perfil = Filho<TUIAviso>(janela.get(), "avisoPerfil");
    EXPECT_TRUE(perfil->isVisible());
    EXPECT_EQ(perfil->Estado(), ueOk);
    EXPECT_EQ(perfil->RotuloTexto()->Texto(),
              "Perfil \"Escritório\" salvo. Ele também aparece no ícone perto do relógio.");
    const TListaPerfis perfis = FContexto.Perfis->Listar();
    ASSERT_EQ(perfis.size(), 1u);
    EXPECT_EQ(perfis[0].Nome, "Escritório");
    EXPECT_TRUE(perfis[0].Config.Igual(Fixa()));
    EXPECT_TRUE(perfis[0].UltimoUso.isValid());

    EXPECT_TRUE(Botao(janela.get(), "botaoDesfazer")->isVisible());
    EXPECT_FALSE(Botao(janela.get(), "botaoSecundario")->isVisible());
    EXPECT_EQ(Botao(janela.get(), "botaoPrincipal")->Caption(), "Concluir");
    Clicar(janela.get(), "botaoPrincipal");
    EXPECT_FALSE(janela->isVisible());
    EXPECT_EQ(janela->result(), QDialog::Accepted);
    EXPECT_TRUE(janela->Aplicou());
}

// The scripted answer is used up by the first attempt, so the retry gets the default success and a
// second call is recorded. The profile is saved only then.
TEST_F(Assistente, ConsentimentoRecusadoNaoMudaNadaEPodeTentarDeNovo)
{
    FOperacao->Respostas = {{false, true, {}}};
    auto janela = Abrir(Fixa(), "Casa");
    Clicar(janela.get(), "botaoPrincipal");
    ASSERT_TRUE(AguardarFase(*janela, faErro));

    EXPECT_EQ(Texto(janela.get(), "titulo"), "Nada foi alterado");
    EXPECT_EQ(Filho<TUIPassos>(janela.get(), "passos")->Atual(), 1);
    TUIAviso* erro = Filho<TUIAviso>(janela.get(), "avisoErro");
    EXPECT_TRUE(erro->isVisible());
    EXPECT_EQ(erro->Estado(), ueAviso);
    EXPECT_EQ(erro->RotuloTitulo()->Texto(), "A permissão de administrador não foi concedida.");
    TUIBotao* principal = Botao(janela.get(), "botaoPrincipal");
    EXPECT_EQ(principal->Caption(), "Tentar de novo");
    EXPECT_TRUE(principal->Escudo());
    EXPECT_EQ(Botao(janela.get(), "botaoSecundario")->Caption(), "Fechar");
    EXPECT_FALSE(janela->Aplicou());
    EXPECT_TRUE(FContexto.Perfis->Listar().empty());

    // The same change again, this time allowed.
    Clicar(janela.get(), "botaoPrincipal");
    ASSERT_TRUE(AguardarFase(*janela, faConcluido));
    EXPECT_EQ(FOperacao->Feitas().size(), 2u);
    EXPECT_TRUE(FOperacao->Feitas()[1].Config.Igual(Fixa()));
    EXPECT_TRUE(janela->Aplicou());
    EXPECT_EQ(FContexto.Perfis->Listar().size(), 1u);
}

// The system's own error text reaches the notice unchanged, under a fixed title.
TEST_F(Assistente, RecusaDoSistemaMostraAMensagemEFecha)
{
    FOperacao->Respostas = {{false, false, "Error: invalid IP address: 192.168.0.500"}};
    auto janela = Abrir(Fixa());
    Clicar(janela.get(), "botaoPrincipal");
    ASSERT_TRUE(AguardarFase(*janela, faErro));

    EXPECT_EQ(Texto(janela.get(), "titulo"), "Não foi possível aplicar");
    TUIAviso* erro = Filho<TUIAviso>(janela.get(), "avisoErro");
    EXPECT_EQ(erro->Estado(), ueFalha);
    EXPECT_EQ(erro->RotuloTitulo()->Texto(), "Erro ao atualizar o ip, tente novamente");
    EXPECT_EQ(erro->RotuloTexto()->Texto(), "Error: invalid IP address: 192.168.0.500");

    Clicar(janela.get(), "botaoSecundario");
    EXPECT_FALSE(janela->isVisible());
    EXPECT_FALSE(janela->Aplicou());
}

// The review of a DNS-only change has two rows. The undo sends the whole initial configuration,
// not a DNS-only change, and the profile saved by the first apply stays the only one.
TEST_F(Assistente, DesfazerDepoisDeTrocarSoODnsRestauraTudo)
{
    auto janela = Abrir(SoDns(), "DNS rápido", true);
    EXPECT_EQ(Texto(janela.get(), "titulo"), "Trocar o DNS da placa Ethernet?");
    TUITabela* tabela = Filho<TUITabela>(janela.get(), "tabelaRevisao");
    ASSERT_EQ(tabela->Count(), 2);
    EXPECT_EQ(tabela->Linha(0)->Celulas, QStringList({"DNS", "Do roteador", "CloudFlare (1.1.1.1)"}));
    EXPECT_EQ(tabela->Linha(1)->Celulas.at(0), "DNS secundário");

    Clicar(janela.get(), "botaoPrincipal");
    ASSERT_TRUE(AguardarFase(*janela, faConcluido));
    ASSERT_EQ(FOperacao->Feitas().size(), 1u);
    EXPECT_TRUE(FOperacao->Feitas()[0].ApenasDns);

    Clicar(janela.get(), "botaoDesfazer");
    ASSERT_TRUE(AguardarFase(*janela, faConcluido));
    ASSERT_EQ(FOperacao->Feitas().size(), 2u);
    EXPECT_FALSE(FOperacao->Feitas()[1].ApenasDns) << "an undo restores the whole configuration";
    EXPECT_TRUE(FOperacao->Feitas()[1].Config.Igual(PlacaInicial().Config()));

    EXPECT_EQ(Texto(janela.get(), "titulo"), "A configuração anterior foi restaurada");
    EXPECT_FALSE(Botao(janela.get(), "botaoDesfazer")->isVisible());
    EXPECT_FALSE(Botao(janela.get(), "botaoSecundario")->isVisible());
    EXPECT_FALSE(Filho<QWidget>(janela.get(), "avisoPerfil")->isVisible());
    ASSERT_EQ(FContexto.Perfis->Listar().size(), 1u) << "saved once, by the first apply";
    EXPECT_TRUE(FContexto.Perfis->Listar()[0].Config.Igual(SoDns()));
    Clicar(janela.get(), "botaoPrincipal");
    EXPECT_TRUE(janela->Aplicou());
}

TEST_F(Assistente, DnsSecundarioMudoOfereceTrocarNaPaginaDeDns)
{
    // Only the query to the secondary server fails. That gives a warning at item 2 while the title
    // still reports success. Without a profile name no profile notice shows, and the secondary
    // button opens the DNS page.
    ON_CALL(*FSondas, ConsultarDns(QString("9.9.9.9"), _, _)).WillByDefault(Return(TResultadoTempo{}));
    auto janela = Abrir(SoDns(), {}, true);
    Clicar(janela.get(), "botaoPrincipal");
    ASSERT_TRUE(AguardarFase(*janela, faConcluido));

    EXPECT_EQ(Texto(janela.get(), "titulo"), "Pronto! A internet está funcionando");
    TUIListaResultados* lista = Filho<TUIListaResultados>(janela.get(), "listaResultados");
    ASSERT_EQ(lista->Count(), 6);
    EXPECT_EQ(lista->Item(2)->Estado, ueAviso);
    EXPECT_EQ(lista->Item(2)->Titulo, "O DNS secundário não respondeu");
    EXPECT_EQ(lista->Item(5)->Estado, ueOk);
    EXPECT_EQ(lista->Item(5)->Titulo, "O " SISTEMA " usa os novos servidores DNS");
    EXPECT_EQ(lista->Item(5)->Detalhe, "1.1.1.1 · 9.9.9.9");
    EXPECT_FALSE(Filho<QWidget>(janela.get(), "avisoPerfil")->isVisible());

    TUIBotao* trocar = Botao(janela.get(), "botaoSecundario");
    ASSERT_TRUE(trocar->isVisible());
    EXPECT_EQ(trocar->Caption(), "Trocar DNS secundário");
    QTest::mouseClick(trocar, Qt::LeftButton);
    EXPECT_FALSE(janela->isVisible());
    EXPECT_EQ(janela->result(), QDialog::Accepted);
    EXPECT_EQ(FJanela.Navegacoes, std::vector<TPaginaId>{pgDns});
}

TEST_F(Assistente, DnsQueOSistemaNaoAssumiuEhUmProblemaMesmoComNomesResolvendo)
{
    // Success is reported but the adapter keeps the router's DNS. Only one server is in use, so
    // there is no secondary step and five checks remain, the last one failing with the DNS still
    // in use.
    FOperacao->NadaMuda = true;
    auto janela = Abrir(SoDns(), {}, true);
    Clicar(janela.get(), "botaoPrincipal");
    ASSERT_TRUE(AguardarFase(*janela, faConcluido));

    TUIListaResultados* lista = Filho<TUIListaResultados>(janela.get(), "listaResultados");
    ASSERT_EQ(lista->Count(), 5) << "one server: no secondary step";
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(lista->Item(i)->Estado, ueOk) << lista->Item(i)->Titulo.toStdString();
    EXPECT_EQ(lista->Item(4)->Estado, ueFalha);
    EXPECT_EQ(lista->Item(4)->Titulo, "O " SISTEMA " ainda usa o DNS 192.168.0.1");
    EXPECT_EQ(lista->Item(4)->Detalhe, "Pedido: 1.1.1.1 · 9.9.9.9");
    EXPECT_EQ(Texto(janela.get(), "titulo"), "Configuração aplicada, mas há um problema");
    EXPECT_TRUE(Botao(janela.get(), "botaoDesfazer")->isVisible());
}

TEST_F(Assistente, EnderecoAssumidoComODnsAntigoEhUmProblemaEmPalavrasSimples)
{
    // The address is taken but the DNS is not, so item 4 (address) passes and item 5 (DNS) fails
    // with the servers that were asked for.
    FOperacao->DnsNaoMuda = true;
    auto janela = Abrir(Fixa());
    Clicar(janela.get(), "botaoPrincipal");
    ASSERT_TRUE(AguardarFase(*janela, faConcluido));

    TUIListaResultados* lista = Filho<TUIListaResultados>(janela.get(), "listaResultados");
    ASSERT_EQ(lista->Count(), 6) << "router, one DNS server, internet, names, address, DNS";
    EXPECT_EQ(lista->Item(4)->Estado, ueOk);
    EXPECT_EQ(lista->Item(4)->Titulo, "A placa está com o IP pedido");
    EXPECT_EQ(lista->Item(5)->Estado, ueFalha);
    EXPECT_EQ(lista->Item(5)->Titulo, "O " SISTEMA " ainda usa o DNS 192.168.0.1");
    EXPECT_EQ(lista->Item(5)->Detalhe, "Pedido: 8.8.8.8 · 9.9.9.9");
    EXPECT_EQ(Texto(janela.get(), "titulo"), "Configuração aplicada, mas há um problema");
    EXPECT_TRUE(Filho<TUIPassos>(janela.get(), "passos")->Problema());
    EXPECT_TRUE(Botao(janela.get(), "botaoDesfazer")->isVisible());
}

TEST_F(Assistente, DesfazerQueOSistemaNaoAssumiuNaoDizQueRestaurou)
{
    auto janela = Abrir(Fixa());
    Clicar(janela.get(), "botaoPrincipal");
    ASSERT_TRUE(AguardarFase(*janela, faConcluido));
    ASSERT_EQ(Texto(janela.get(), "titulo"), "Pronto! A internet está funcionando");

    // Set only after the first apply, so the adapter keeps Fixa. The undo to DHCP then fails both
    // its address check and its DNS check.
    FOperacao->NadaMuda = true;
    Clicar(janela.get(), "botaoDesfazer");
    ASSERT_TRUE(AguardarFase(*janela, faConcluido));
    EXPECT_EQ(Texto(janela.get(), "titulo"), "A configuração anterior não voltou por inteiro");
    EXPECT_TRUE(Filho<TUIPassos>(janela.get(), "passos")->Problema());
    TUIListaResultados* lista = Filho<TUIListaResultados>(janela.get(), "listaResultados");
    QStringList falhas;
    for (int i = 0; i < lista->Count(); ++i)
        if (lista->Item(i)->Estado == ueFalha)
            falhas << lista->Item(i)->Titulo;
    EXPECT_EQ(falhas, QStringList({"A placa não recebeu um IP do roteador", "O " SISTEMA " ainda usa o DNS 8.8.8.8 · 9.9.9.9"}));
}

TEST_F(Assistente, DnsQueOClienteDhcpVaiTrocarEhAvisado)
{
    // A fixed network description with dhclient and a resolv.conf file adds a seventh item warning
    // that a lease renewal brings the router's DNS back. It is uninstalled right after the wait,
    // since only the finished window is examined.
    TSistemaRede sistema;
    sistema.Interface = "eth0";
    sistema.TemDhclient = true;
    sistema.ResolvConfArquivo = true;
    TServico<IDescricaoRede>::Instalar(std::make_shared<TDescricaoFixa>(sistema));
    auto janela = Abrir(SoDns(), {}, true);
    Clicar(janela.get(), "botaoPrincipal");
    ASSERT_TRUE(AguardarFase(*janela, faConcluido));
    TServico<IDescricaoRede>::Instalar(nullptr);

    TUIListaResultados* lista = Filho<TUIListaResultados>(janela.get(), "listaResultados");
    ASSERT_EQ(lista->Count(), 7) << "the five checks, the servers in use, the warning";
    EXPECT_EQ(lista->Item(5)->Titulo, "O " SISTEMA " usa os novos servidores DNS");
    EXPECT_EQ(lista->Item(6)->Estado, ueAviso);
    EXPECT_EQ(lista->Item(6)->Titulo, "O DNS volta a ser o do roteador na renovação do IP");
    EXPECT_EQ(lista->Item(6)->Detalhe, "Para manter este DNS, use um IP fixo.");
    // What holds now is in effect: the warning is about later, not a failure.
    EXPECT_EQ(Texto(janela.get(), "titulo"), "Pronto! A internet está funcionando");
}

TEST_F(Assistente, RoteadorMudoDizQueHaUmProblema)
{
    // A timed-out echo from the router alone turns the outcome into a problem, with undo offered
    // and the check step marked as failed.
    ON_CALL(*FSondas, EcoIPv4(QString("192.168.0.1"), _, _))
        .WillByDefault(Return(Eco({}, 0, StatusTempoEsgotado)));
    auto janela = Abrir(Fixa());
    Clicar(janela.get(), "botaoPrincipal");
    ASSERT_TRUE(AguardarFase(*janela, faConcluido));

    EXPECT_EQ(Texto(janela.get(), "titulo"), "Configuração aplicada, mas há um problema");
    EXPECT_TRUE(Texto(janela.get(), "subtitulo").endsWith("Se a internet não voltar, clique em Desfazer alteração."));
    TUIListaResultados* lista = Filho<TUIListaResultados>(janela.get(), "listaResultados");
    ASSERT_GE(lista->Count(), 1);
    EXPECT_EQ(lista->Item(0)->Titulo, "O computador não alcança o roteador");
    EXPECT_TRUE(Botao(janela.get(), "botaoDesfazer")->isVisible());
    EXPECT_TRUE(Filho<TUIPassos>(janela.get(), "passos")->Problema()) << "the check step is not shown as passed";
}

TEST_F(Assistente, PlacaSumidaNaoPassaPorSucesso)
{
    // The adapter is missing after the apply, so no checks are listed, yet the apply itself counts
    // as done.
    FOperacao->PlacaSome = true;
    auto janela = Abrir(Fixa());
    Clicar(janela.get(), "botaoPrincipal");
    ASSERT_TRUE(AguardarFase(*janela, faConcluido));

    EXPECT_EQ(Filho<TUIListaResultados>(janela.get(), "listaResultados")->Count(), 0);
    EXPECT_EQ(Texto(janela.get(), "titulo"), "Configuração aplicada, mas há um problema");
    EXPECT_TRUE(Filho<TUIPassos>(janela.get(), "passos")->Problema());
    EXPECT_TRUE(Texto(janela.get(), "subtitulo").startsWith("A placa Ethernet não foi encontrada depois da alteração."));
    EXPECT_TRUE(janela->Aplicou());
}

TEST_F(Assistente, PerfilQueNaoPodeSerSalvoEAvisadoSemParar)
{
    // Without a profile store the save fails. The window warns about the profile but still reports
    // the network as working.
    FContexto.Perfis.reset();
    auto janela = Abrir(Fixa(), "Casa");
    Clicar(janela.get(), "botaoPrincipal");
    ASSERT_TRUE(AguardarFase(*janela, faConcluido));

    TUIAviso* perfil = Filho<TUIAviso>(janela.get(), "avisoPerfil");
    EXPECT_TRUE(perfil->isVisible());
    EXPECT_EQ(perfil->Estado(), ueAviso);
    EXPECT_EQ(perfil->RotuloTitulo()->Texto(), "O perfil \"Casa\" não foi salvo.");
    EXPECT_EQ(Texto(janela.get(), "titulo"), "Pronto! A internet está funcionando");
}

TEST_F(Assistente, NaoFechaEnquantoTrabalha)
{
    // While held, closing, Escape and a click on the disabled main button all leave the window in
    // faAplicando. After the release a close rejects the dialog, but Aplicou stays true.
    FOperacao->Segurar = true;
    auto janela = Abrir(Fixa());
    Clicar(janela.get(), "botaoPrincipal");
    ASSERT_EQ(janela->Fase(), faAplicando);

    TUIBotao* principal = Botao(janela.get(), "botaoPrincipal");
    EXPECT_EQ(principal->Caption(), "Aguarde");
    EXPECT_FALSE(principal->isEnabled());
    // Only giving up the wait is offered.
    EXPECT_TRUE(Botao(janela.get(), "botaoSecundario")->isVisible());
    EXPECT_EQ(Botao(janela.get(), "botaoSecundario")->Caption(), "Parar de esperar");
    EXPECT_TRUE(Filho<QWidget>(janela.get(), "painelProgresso")->isVisible());

    EXPECT_FALSE(janela->close());
    QTest::keyClick(janela.get(), Qt::Key_Escape);
    QTest::mouseClick(principal, Qt::LeftButton);
    EXPECT_TRUE(janela->isVisible());
    EXPECT_EQ(janela->Fase(), faAplicando);

    FOperacao->Liberacao.release();
    ASSERT_TRUE(AguardarFase(*janela, faConcluido));
    EXPECT_EQ(FOperacao->Feitas().size(), 1u) << "the disabled button started nothing";
    EXPECT_TRUE(janela->close());
    EXPECT_EQ(janela->result(), QDialog::Rejected);
    EXPECT_TRUE(janela->Aplicou());
}

TEST_F(Assistente, PararDeEsperarExplicaEDescartaARespostaAtrasada)
{
    // Giving up moves the window to faErro at once. The held answer is recorded once released, and
    // the extra 50 ms lets its queued result arrive so the test can see it ignored.
    FOperacao->Segurar = true;
    auto janela = Abrir(Fixa(), "Casa");
    Clicar(janela.get(), "botaoPrincipal");
    ASSERT_EQ(janela->Fase(), faAplicando);
    Clicar(janela.get(), "botaoSecundario");

    ASSERT_EQ(janela->Fase(), faErro);
    EXPECT_EQ(Texto(janela.get(), "titulo"), "O app parou de esperar");
    TUIAviso* aviso = Filho<TUIAviso>(janela.get(), "avisoErro");
    EXPECT_TRUE(aviso->isVisible());
    EXPECT_EQ(aviso->Estado(), ueAviso);
    EXPECT_EQ(aviso->RotuloTitulo()->Texto(), "O " SISTEMA " ainda não respondeu.");
    EXPECT_TRUE(aviso->RotuloTexto()->Texto().contains("2 minutos")) << aviso->RotuloTexto()->Texto().toStdString();
    EXPECT_EQ(Botao(janela.get(), "botaoPrincipal")->Caption(), "Tentar de novo");

    // The answer that comes after all is dropped: no verification, no profile.
    FOperacao->Liberacao.release();
    ASSERT_TRUE(QTest::qWaitFor([this] { return FOperacao->Feitas().size() == 1u; }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(janela->Fase(), faErro);
    EXPECT_FALSE(janela->Aplicou());
    EXPECT_TRUE(FContexto.Perfis->Listar().empty());

    // Trying again works as ever.
    FOperacao->Segurar = false;
    Clicar(janela.get(), "botaoPrincipal");
    ASSERT_TRUE(AguardarFase(*janela, faConcluido));
    EXPECT_TRUE(janela->Aplicou());
    EXPECT_EQ(FContexto.Perfis->Listar().size(), 1u);
}

TEST_F(Assistente, JanelaDestruidaDescartaResultadosAtrasados)
{
    // Destroying the window while the apply is held. The worker still finishes through the
    // captured fake, which is why Feitas reaches one.
    FOperacao->Segurar = true;
    auto janela = Abrir(Fixa(), "Casa");
    Clicar(janela.get(), "botaoPrincipal");
    janela.reset();
    FOperacao->Liberacao.release();
    // The apply still ends on its worker; what it queues for the destroyed window is dropped,
    // so no profile is saved.
    ASSERT_TRUE(QTest::qWaitFor([this] { return FOperacao->Feitas().size() == 1u; }, 5000));
    QTest::qWait(50);
    EXPECT_TRUE(FContexto.Perfis->Listar().empty());
}

namespace
{
/// The elevated copy waiting for the program's word; records when it came.
class TCopiaEsperando final : public IConfirmacaoPendente
{
public:
    std::function<void()> AoConfirmar;
    int Confirmacoes = 0;
    void Confirmar() override
    {
        ++Confirmacoes;
        if (AoConfirmar)
            AoConfirmar();
    }
};

// A successful answer that carries a pending confirmation. The window is expected to call
// Confirmar on it.
TResultadoAplicar SucessoEsperando(const std::shared_ptr<TCopiaEsperando>& ACopia)
{
    TResultadoAplicar resultado{true, false, {}};
    resultado.Codigo = CodigoSucesso;
    resultado.Confirmacao = ACopia;
    return resultado;
}
} // namespace

TEST_F(Assistente, ConfirmaAMudancaSoDepoisDeMostrarODesfecho)
{
    auto mudanca = std::make_shared<TCopiaEsperando>();
    auto desfeita = std::make_shared<TCopiaEsperando>();
    FOperacao->Respostas = {SucessoEsperando(mudanca), SucessoEsperando(desfeita)};
    auto janela = Abrir(Fixa(), "Casa");
    QStringList vistos;
    // Each hook records the title shown when its confirmation arrives, which proves the outcome
    // was on screen first. The undo consumes the second scripted answer.
    mudanca->AoConfirmar = [&] { vistos << Texto(janela.get(), "titulo"); };
    desfeita->AoConfirmar = [&] { vistos << Texto(janela.get(), "titulo"); };
    Clicar(janela.get(), "botaoPrincipal");
    ASSERT_TRUE(AguardarFase(*janela, faConcluido));
    EXPECT_EQ(mudanca->Confirmacoes, 1);

    // The undo is a change like any other: confirmed once its own outcome shows.
    Clicar(janela.get(), "botaoDesfazer");
    ASSERT_TRUE(AguardarFase(*janela, faConcluido));
    EXPECT_EQ(mudanca->Confirmacoes, 1);
    EXPECT_EQ(desfeita->Confirmacoes, 1);
    EXPECT_EQ(vistos, (QStringList{"Pronto! A internet está funcionando", "A configuração anterior foi restaurada"}));
}

TEST_F(Assistente, SemDesfechoNaTelaNadaEhConfirmado)
{
    // The window goes away while the apply still runs: the answer that comes later is
    // dropped with its copy unconfirmed, which then puts the previous configuration back.
    auto copia = std::make_shared<TCopiaEsperando>();
    // The counter lives outside the copy, so it can still be read after the copy is gone.
    auto confirmacoes = std::make_shared<int>(0);
    copia->AoConfirmar = [confirmacoes] { ++*confirmacoes; };
    std::weak_ptr<TCopiaEsperando> vigia = copia;
    FOperacao->Respostas = {SucessoEsperando(copia)};
    // From here the scripted answer is the only owner. Once the dropped answer is released, vigia
    // expires, which shows the copy was let go without a confirmation.
    copia.reset();
    FOperacao->Segurar = true;
    auto janela = Abrir(Fixa(), "Casa");
    Clicar(janela.get(), "botaoPrincipal");
    janela.reset();
    FOperacao->Liberacao.release();
    ASSERT_TRUE(QTest::qWaitFor([&vigia] { return vigia.expired(); }, 5000));
    EXPECT_EQ(*confirmacoes, 0);
    EXPECT_EQ(FOperacao->Feitas().size(), 1u);
}
