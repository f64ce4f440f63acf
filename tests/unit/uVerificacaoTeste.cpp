/*
 * Tests VerificarConexao, which runs a chain of connection-check steps (adapter, router, provider,
 * two DNS servers, internet, name lookup) as a thread-pool task and posts one verdict per
 * requested step back to the calling thread, followed by a completion call. Probes are gMock
 * objects installed for the test's lifetime; the fixture makes every probe answer, and each test
 * breaks one probe and checks each verdict's step, state, target, detail text and time. They show
 * that a failed step marks later dependent steps ueNenhum without probing them, that some failures
 * are only warnings that let the chain go on, and that cancelling at any point suppresses the
 * verdicts not yet delivered and the completion call. The last test checks the bit layout of the
 * TEtapas set.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QThreadPool>

#include "probes/uVerificacao.h"
#include "uSondasFalsas.h"

using ::testing::_;
using ::testing::AnyNumber;
using ::testing::NiceMock;
using ::testing::Return;
using ::testing::StrictMock;

namespace
{
const QString Gateway = QStringLiteral("192.168.1.1");
const QString Internet = QStringLiteral("8.8.8.8");
const QString Provedor = QStringLiteral("100.64.0.1");
// Every step; their bits together make 0x7F in the bit test.
const TEtapas Todas{etPlaca, etRoteador, etProvedor, etDns1, etDns2, etInternet, etNomes};

TAdaptador Placa()
{
    TAdaptador placa;
    placa.Nome = QStringLiteral("eth0");
    placa.Conectado = true;
    placa.IPs = {QStringLiteral("192.168.1.10")};
    placa.Prefixo = 24;
    placa.Gateway = Gateway;
    placa.Dns = {Gateway, QStringLiteral("8.8.4.4")};
    return placa;
}

// What one run delivered: the verdicts in arrival order and whether the completion callback ran.
struct TExecucao
{
    std::vector<TResultadoEtapa> Resultados;
    bool Terminou = false;
};

// Lets the chain's task end, then delivers what it queued to this (the user-interface) thread.
void Entregar()
{
    // A 10 s bound turns a chain that never finishes into a failure here instead of a hung test.
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    QCoreApplication::sendPostedEvents();
}

// Makes a run look synchronous to the test: start, drain the pool, deliver what was posted, then
// return a copy of what arrived. The default token is a fresh one that is not cancelled.
TExecucao Verificar(const TAdaptador& APlaca, TEtapas AEtapas, TToken AToken = NovoCancelamento())
{
    // Shared and captured by value in both callbacks, so the record stays alive wherever and
    // whenever they run.
    auto execucao = std::make_shared<TExecucao>();
    VerificarConexao(
        AToken, APlaca, AEtapas, [execucao] { execucao->Terminou = true; },
        [execucao](const TResultadoEtapa& AResultado) {
            // Completion must come after the last verdict; any verdict arriving later fails the
            // test.
            EXPECT_FALSE(execucao->Terminou) << "a verdict after the end";
            execucao->Resultados.push_back(AResultado);
        });
    Entregar();
    return *execucao;
}

// One expected verdict; TempoMs is -1 wherever no measured time applies, such as the adapter step
// or a step that was not run.
struct TEsperado
{
    TEtapa Etapa;
    TUIEstado Estado;
    const char* Alvo;
    const char* Detalhe;
    int TempoMs;
};

void Conferir(const TExecucao& AExecucao, const std::vector<TEsperado>& AEsperados)
{
    EXPECT_TRUE(AExecucao.Terminou);
    // ASSERT returns from this helper when the counts differ, so the loop never indexes past the
    // shorter list.
    ASSERT_EQ(AExecucao.Resultados.size(), AEsperados.size());
    for (size_t i = 0; i < AEsperados.size(); ++i)
    {
        const TResultadoEtapa& r = AExecucao.Resultados[i];
        const TEsperado& e = AEsperados[i];
        SCOPED_TRACE(testing::Message() << "step " << e.Etapa);
        EXPECT_EQ(r.Etapa, e.Etapa);
        EXPECT_EQ(r.Estado, e.Estado);
        EXPECT_EQ(r.Alvo, QString::fromUtf8(e.Alvo));
        EXPECT_EQ(r.Detalhe, QString::fromUtf8(e.Detalhe));
        EXPECT_EQ(r.TempoMs, e.TempoMs);
    }
}

/// A connection on which everything answers; each test breaks what it needs.
class VerificacaoTeste : public testing::Test
{
protected:
    VerificacaoTeste()
    {
        // Catch-all first: gMock tries later ON_CALLs before earlier ones, so the specific answers
        // below override this empty, unanswered reply.
        ON_CALL(*FSondas, EcoIPv4(_, _, _)).WillByDefault(Return(TResultadoPing{}));
        // The gateway answers at any timeout with the default TTL, in 2 ms.
        ON_CALL(*FSondas, EcoIPv4(Gateway, _, TtlPadrao)).WillByDefault(Return(Eco(Gateway, 2)));
        ON_CALL(*FSondas, EcoIPv4(Internet, 1500u, TtlPadrao)).WillByDefault(Return(Eco(Internet, 33)));
        ON_CALL(*FSondas, EcoIPv4(Internet, 1500u, 2)).WillByDefault(Return(Eco(Provedor, 9, StatusTtlExpirou)));
        // Successful DNS queries take 7 ms, name lookups 11 ms and HTTP 120 ms.
        ON_CALL(*FSondas, ConsultarDns(_, _, _)).WillByDefault(Return(TResultadoTempo{true, 7}));
        ON_CALL(*FSondas, ResolverNome(_)).WillByDefault(Return(TResultadoTempo{true, 11}));
        ON_CALL(*FSondas, TestarHttp()).WillByDefault(Return(TResultadoTempo{true, 120}));
        // Allowed by default, so that a test can forbid one call without forbidding the rest.
        EXPECT_CALL(*FSondas, EcoIPv4(_, _, _)).Times(AnyNumber());
        EXPECT_CALL(*FSondas, ConsultarDns(_, _, _)).Times(AnyNumber());
        EXPECT_CALL(*FSondas, ResolverNome(_)).Times(AnyNumber());
        EXPECT_CALL(*FSondas, TestarHttp()).Times(AnyNumber());
    }

    // Silences ICMP to both public addresses, so the internet step can succeed only through the
    // HTTP fallback.
    void SemIcmpParaAInternet()
    {
        ON_CALL(*FSondas, EcoIPv4(Internet, _, _)).WillByDefault(Return(TResultadoPing{}));
        ON_CALL(*FSondas, EcoIPv4(QStringLiteral("1.1.1.1"), _, _)).WillByDefault(Return(TResultadoPing{}));
    }

    // NiceMock so that calls given no expectation, such as ObterMAC, do not produce warnings.
    TSondasInstaladas<NiceMock<TSondasFalsas>> FSondas;
};
} // namespace

TEST_F(VerificacaoTeste, TudoFuncionando)
{
    Conferir(Verificar(Placa(), Todas), {
        {etPlaca, ueOk, "192.168.1.10", "", -1},
        {etRoteador, ueOk, "192.168.1.1", "192.168.1.1 respondeu", 2},
        {etProvedor, ueOk, "100.64.0.1", "", 9},
        {etDns1, ueOk, "192.168.1.1", "", 7},
        {etDns2, ueOk, "8.8.4.4", "", 7},
        {etInternet, ueOk, "8.8.8.8", "", 33},
        {etNomes, ueOk, "google.com", "google.com encontrado", 11},
    });
}

// A StrictMock with no expectations fails on any probe call. Later steps still show configured
// targets, but the provider target stays empty because it is learned only by probing.
TEST(Verificacao, PlacaDesconectadaNaoSondaNada)
{
    TSondasInstaladas<StrictMock<TSondasFalsas>> sondas; // any probe fails the test
    TAdaptador placa = Placa();
    placa.Conectado = false;
    Conferir(Verificar(placa, Todas), {
        {etPlaca, ueFalha, "192.168.1.10", "A placa está desconectada", -1},
        {etRoteador, ueNenhum, "192.168.1.1", "", -1},
        {etProvedor, ueNenhum, "", "", -1},
        {etDns1, ueNenhum, "192.168.1.1", "", -1},
        {etDns2, ueNenhum, "8.8.4.4", "", -1},
        {etInternet, ueNenhum, "8.8.8.8", "", -1},
        {etNomes, ueNenhum, "google.com", "", -1},
    });
}

TEST(Verificacao, PlacaSemIPValido)
{
    TSondasInstaladas<StrictMock<TSondasFalsas>> sondas;
    TAdaptador placa = Placa();
    placa.IPs = {QStringLiteral("169.254.3.4")};
    Conferir(Verificar(placa, {etPlaca, etRoteador}), {
        {etPlaca, ueFalha, "169.254.3.4", "A placa não recebeu um IP válido", -1},
        {etRoteador, ueNenhum, "192.168.1.1", "", -1},
    });
}

// With no gateway, no echo goes out at all: the router fails at once and the steps after it are
// skipped.
TEST_F(VerificacaoTeste, SemGateway)
{
    TAdaptador placa = Placa();
    placa.Gateway.clear();
    EXPECT_CALL(*FSondas, EcoIPv4(_, _, _)).Times(0);
    Conferir(Verificar(placa, {etPlaca, etRoteador, etDns1, etInternet}), {
        {etPlaca, ueOk, "192.168.1.10", "", -1},
        {etRoteador, ueFalha, "", "Nenhum roteador (gateway) configurado", -1},
        {etDns1, ueNenhum, "192.168.1.1", "", -1},
        {etInternet, ueNenhum, "8.8.8.8", "", -1},
    });
}

// The router gets a 1000 ms attempt and then a 1500 ms retry, in that order; the reported time is
// the retry's 5 ms.
TEST_F(VerificacaoTeste, RoteadorRespondeNaSegundaTentativa)
{
    {
        testing::InSequence ordem;
        EXPECT_CALL(*FSondas, EcoIPv4(Gateway, 1000u, TtlPadrao)).WillOnce(Return(TResultadoPing{}));
        EXPECT_CALL(*FSondas, EcoIPv4(Gateway, 1500u, TtlPadrao)).WillOnce(Return(Eco(Gateway, 5)));
    }
    Conferir(Verificar(Placa(), {etRoteador}), {{etRoteador, ueOk, "192.168.1.1", "192.168.1.1 respondeu", 5}});
}

// Both echoes fail and no MAC is found, so the router fails and the chain stops before any name
// lookup.
TEST_F(VerificacaoTeste, RoteadorMudoQuebraACadeia)
{
    ON_CALL(*FSondas, EcoIPv4(Gateway, _, _)).WillByDefault(Return(TResultadoPing{}));
    EXPECT_CALL(*FSondas, EcoIPv4(Gateway, _, _)).Times(2);
    EXPECT_CALL(*FSondas, ObterMAC(Gateway)).WillOnce(Return(QString()));
    EXPECT_CALL(*FSondas, ResolverNome(_)).Times(0);
    Conferir(Verificar(Placa(), {etRoteador, etInternet, etNomes}), {
        {etRoteador, ueFalha, "192.168.1.1", "192.168.1.1 não respondeu", -1},
        {etInternet, ueNenhum, "8.8.8.8", "", -1},
        {etNomes, ueNenhum, "google.com", "", -1},
    });
}

// The pings fail but a MAC is found, so the router is only a warning and the later steps still
// run.
TEST_F(VerificacaoTeste, RoteadorQueSoRespondeAoArpEhAvisoEACadeiaSegue)
{
    ON_CALL(*FSondas, EcoIPv4(Gateway, _, _)).WillByDefault(Return(TResultadoPing{}));
    EXPECT_CALL(*FSondas, EcoIPv4(Gateway, _, _)).Times(2);
    EXPECT_CALL(*FSondas, ObterMAC(Gateway)).WillOnce(Return(QStringLiteral("02:00:00:00:00:01")));
    Conferir(Verificar(Placa(), {etRoteador, etInternet, etNomes}), {
        {etRoteador, ueAviso, "192.168.1.1", "192.168.1.1 responde, mas não responde a ping", -1},
        {etInternet, ueOk, "8.8.8.8", "", 33},
        {etNomes, ueOk, "google.com", "google.com encontrado", 11},
    });
}

// A silent provider hop on a working connection is still ueOk, with no target and no time.
TEST_F(VerificacaoTeste, ProvedorQueIgnoraPingNumaConexaoBoa)
{
    ON_CALL(*FSondas, EcoIPv4(Internet, 1500u, 2)).WillByDefault(Return(TResultadoPing{}));
    Conferir(Verificar(Placa(), {etProvedor, etInternet}), {
        {etProvedor, ueOk, "", "não responde a ping (normal)", -1},
        {etInternet, ueOk, "8.8.8.8", "", 33},
    });
}

// The provider fails only because the internet is unreachable as well, by both ICMP and HTTP; the
// steps after it are then skipped.
TEST_F(VerificacaoTeste, ProvedorMudoSemInternetQuebra)
{
    SemIcmpParaAInternet();
    ON_CALL(*FSondas, TestarHttp()).WillByDefault(Return(TResultadoTempo{false, -1}));
    Conferir(Verificar(Placa(), {etProvedor, etDns1, etInternet}), {
        {etProvedor, ueFalha, "", "O provedor não respondeu", -1},
        {etDns1, ueNenhum, "192.168.1.1", "", -1},
        {etInternet, ueNenhum, "8.8.8.8", "", -1},
    });
}

TEST_F(VerificacaoTeste, IcmpBloqueadoMasHttpFunciona)
{
    SemIcmpParaAInternet();
    EXPECT_CALL(*FSondas, EcoIPv4(QStringLiteral("1.1.1.1"), 1500u, TtlPadrao));
    Conferir(Verificar(Placa(), {etProvedor, etInternet}), {
        {etProvedor, ueOk, "", "não responde a ping (normal)", -1},
        {etInternet, ueOk, "8.8.8.8", "", 120},
    });
}

TEST_F(VerificacaoTeste, SegundoEnderecoPublicoBasta)
{
    ON_CALL(*FSondas, EcoIPv4(Internet, _, _)).WillByDefault(Return(TResultadoPing{}));
    ON_CALL(*FSondas, EcoIPv4(QStringLiteral("1.1.1.1"), 1500u, TtlPadrao))
        .WillByDefault(Return(Eco(QStringLiteral("1.1.1.1"), 44)));
    EXPECT_CALL(*FSondas, TestarHttp()).Times(0);
    Conferir(Verificar(Placa(), {etInternet}), {{etInternet, ueOk, "8.8.8.8", "", 44}});
}

// A failed HTTP check yields -1 even though it reported 80 ms, and name lookups are skipped.
TEST_F(VerificacaoTeste, SemInternetNomesNaoTestados)
{
    SemIcmpParaAInternet();
    ON_CALL(*FSondas, TestarHttp()).WillByDefault(Return(TResultadoTempo{false, 80}));
    EXPECT_CALL(*FSondas, ResolverNome(_)).Times(0);
    Conferir(Verificar(Placa(), {etInternet, etNomes}), {
        {etInternet, ueFalha, "8.8.8.8", "Nenhum servidor da internet respondeu", -1},
        {etNomes, ueNenhum, "google.com", "", -1},
    });
}

// Missing DNS servers do not break the chain: Dns1 fails, Dns2 warns, and the name lookup still
// runs.
TEST_F(VerificacaoTeste, SemDnsSegueParaOsNomes)
{
    TAdaptador placa = Placa();
    placa.Dns.clear();
    Conferir(Verificar(placa, {etDns1, etDns2, etNomes}), {
        {etDns1, ueFalha, "", "Nenhum servidor DNS configurado", -1},
        {etDns2, ueAviso, "", "Sem DNS secundário: se o principal falhar, os sites param de abrir.", -1},
        {etNomes, ueOk, "google.com", "google.com encontrado", 11},
    });
}

// A single server makes Dns2 a warning with an empty target.
TEST_F(VerificacaoTeste, UmSoDnsEhAvisoNuncaFalha)
{
    TAdaptador placa = Placa();
    placa.Dns = {QStringLiteral("9.9.9.9")};
    Conferir(Verificar(placa, {etDns1, etDns2}), {
        {etDns1, ueOk, "9.9.9.9", "", 7},
        {etDns2, ueAviso, "", "Sem DNS secundário: se o principal falhar, os sites param de abrir.", -1},
    });
}

// An unresponsive secondary server is only a warning; the internet still passes while names fail.
TEST_F(VerificacaoTeste, DnsQueNaoRespondem)
{
    ON_CALL(*FSondas, ConsultarDns(_, _, _)).WillByDefault(Return(TResultadoTempo{false, -1}));
    ON_CALL(*FSondas, ResolverNome(_)).WillByDefault(Return(TResultadoTempo{false, -1}));
    Conferir(Verificar(Placa(), {etDns1, etDns2, etInternet, etNomes}), {
        {etDns1, ueFalha, "192.168.1.1", "", -1},
        {etDns2, ueAviso, "8.8.4.4", "Não atrapalha agora, mas se o principal falhar os sites param de abrir.", -1},
        {etInternet, ueOk, "8.8.8.8", "", 33},
        {etNomes, ueFalha, "google.com", "O nome google.com não foi encontrado", -1},
    });
}

// The internet step reports its own echo time (33 ms), not the 3 ms of the DNS steps that ran
// before it.
TEST_F(VerificacaoTeste, InternetMostraOTempoDaPropriaSonda)
{
    ON_CALL(*FSondas, ConsultarDns(_, _, _)).WillByDefault(Return(TResultadoTempo{true, 3}));
    const TExecucao execucao = Verificar(Placa(), {etDns1, etDns2, etInternet});
    ASSERT_EQ(execucao.Resultados.size(), 3u);
    EXPECT_EQ(execucao.Resultados[0].TempoMs, 3);
    EXPECT_EQ(execucao.Resultados[2].Etapa, etInternet);
    EXPECT_EQ(execucao.Resultados[2].TempoMs, 33);
}

// Steps left out of the set get no verdict and send no probe; an empty set yields no verdicts at
// all.
TEST_F(VerificacaoTeste, EtapasForaDoConjuntoNaoAparecemNemSondam)
{
    EXPECT_CALL(*FSondas, EcoIPv4(Internet, _, _)).Times(0);
    EXPECT_CALL(*FSondas, TestarHttp()).Times(0);
    EXPECT_CALL(*FSondas, ConsultarDns(_, _, _)).Times(0);
    Conferir(Verificar(Placa(), {etRoteador, etNomes}), {
        {etRoteador, ueOk, "192.168.1.1", "192.168.1.1 respondeu", 2},
        {etNomes, ueOk, "google.com", "google.com encontrado", 11},
    });
    EXPECT_TRUE(Verificar(Placa(), TEtapas{}).Resultados.empty());
}

// Cancelled before anything is delivered: no verdict and no completion reach this thread.
TEST_F(VerificacaoTeste, CanceladoLogoNadaChegaATela)
{
    const TToken token = NovoCancelamento();
    auto execucao = std::make_shared<TExecucao>();
    VerificarConexao(
        token, Placa(), Todas, [execucao] { execucao->Terminou = true; },
        [execucao](const TResultadoEtapa& AResultado) { execucao->Resultados.push_back(AResultado); });
    token->Cancelar();
    Entregar();
    EXPECT_TRUE(execucao->Resultados.empty());
    EXPECT_FALSE(execucao->Terminou);
}

// The router probe blocks inside the pool task until released, so cancellation lands while a probe
// is running.
TEST_F(VerificacaoTeste, CanceladoDuranteUmaSondaParaDeSondar)
{
    std::promise<void> entrou;
    std::promise<void> liberar;
    std::shared_future<void> liberado = liberar.get_future().share();
    // Signals that the probe has started, then waits up to 10 s for the test to release it.
    EXPECT_CALL(*FSondas, EcoIPv4(Gateway, 1000u, TtlPadrao)).WillOnce([&entrou, liberado](auto&&...) {
        entrou.set_value();
        liberado.wait_for(std::chrono::seconds(10));
        return Eco(Gateway, 2);
    });
    EXPECT_CALL(*FSondas, EcoIPv4(Internet, _, _)).Times(0);
    EXPECT_CALL(*FSondas, ConsultarDns(_, _, _)).Times(0);
    EXPECT_CALL(*FSondas, ResolverNome(_)).Times(0);

    const TToken token = NovoCancelamento();
    auto execucao = std::make_shared<TExecucao>();
    VerificarConexao(
        token, Placa(), Todas, [execucao] { execucao->Terminou = true; },
        [execucao](const TResultadoEtapa& AResultado) { execucao->Resultados.push_back(AResultado); });
    // Waits until the chain is inside the router probe before cancelling, so the timing does not
    // depend on thread scheduling.
    ASSERT_EQ(entrou.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    token->Cancelar();
    liberar.set_value();
    Entregar();
    EXPECT_TRUE(execucao->Resultados.empty()); // not even the adapter step, queued before
    EXPECT_FALSE(execucao->Terminou);
}

// Cancelling from inside the verdict callback stops the rest of the delivery after the first
// verdict.
TEST_F(VerificacaoTeste, CanceladoNaTelaCortaORestante)
{
    const TToken token = NovoCancelamento();
    auto execucao = std::make_shared<TExecucao>();
    VerificarConexao(
        token, Placa(), Todas, [execucao] { execucao->Terminou = true; },
        [execucao, token](const TResultadoEtapa& AResultado) {
            execucao->Resultados.push_back(AResultado);
            token->Cancelar(); // the screen went away after the first verdict
        });
    Entregar();
    ASSERT_EQ(execucao->Resultados.size(), 1u);
    EXPECT_EQ(execucao->Resultados[0].Etapa, etPlaca);
    EXPECT_FALSE(execucao->Terminou);
}

// Each step owns one bit; etPlaca is 0x01, etRoteador 0x02, etDns1 0x08 and etInternet 0x20.
TEST(TEtapas, UmBitPorEtapa)
{
    EXPECT_EQ(TEtapas{}.Bits(), 0x00);
    EXPECT_EQ((TEtapas{etPlaca, etRoteador, etDns1, etInternet}).Bits(), 0x01 | 0x02 | 0x08 | 0x20);
    EXPECT_EQ(Todas.Bits(), 0x7F);
    TEtapas assistente{etRoteador, etDns1, etInternet, etNomes};
    EXPECT_FALSE(assistente.Contem(etDns2));
    // Incluir changes the set in place and returns it, so both the chained Contem and the Bits
    // check below see etDns2.
    EXPECT_TRUE(assistente.Incluir(etDns2).Contem(etDns2));
    EXPECT_EQ(assistente.Bits(), 0x02 | 0x08 | 0x10 | 0x20 | 0x40);
}
