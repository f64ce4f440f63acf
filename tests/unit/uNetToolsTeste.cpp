/*
 * Tests the probe front-end functions against a gmock fake of ISondas held by TSondasInstaladas.
 * The fronts trim input and refuse malformed names, servers and hop numbers before calling the
 * implementation. They choose the address family and normalise results: a successful time of 0
 * becomes 1, an unknown time becomes -1, and a reply whose status is not success counts as failure
 * however Ok is set. StrictMock turns any unexpected call into a test failure, which is how
 * refused input is shown never to reach the implementation. The DNS message builder and answer
 * evaluator are tested directly on bytes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/uServico.h"
#include "probes/uEnderecos.h"
#include "probes/uNetTools.h"
#include "uSondasFalsas.h"

using ::testing::_;
using ::testing::InSequence;
using ::testing::NiceMock;
using ::testing::Return;
using ::testing::StrictMock;

namespace
{
// This hostname passes every name check and is used wherever a test needs a resolvable name.
const QString Rede = QStringLiteral("exemplo.net");
}

TEST(Sondas, SemImplementacaoInstaladaTudoFalha)
{
    // With no implementation installed, every probe reports plain failure values: timeout status,
    // empty address, -1 time, false and a cleared MAC.
    TServico<ISondas>::Instalar(nullptr);
    const TResultadoPing eco = Pingar(QStringLiteral("8.8.8.8"), 1000, TtlPadrao);
    EXPECT_FALSE(eco.Ok);
    EXPECT_EQ(eco.Status, StatusTempoEsgotado);
    EXPECT_TRUE(eco.Endereco.isEmpty());
    EXPECT_TRUE(ResolverIPv4(Rede).isEmpty());
    EXPECT_FALSE(ResolverEndereco(QStringLiteral("::1"), fiAutomatico).Valido);
    EXPECT_EQ(TestarServidorDns(QStringLiteral("8.8.8.8")).TempoMs, -1);
    EXPECT_FALSE(ResolverNome(Rede).Ok);
    EXPECT_FALSE(TestarHttp().Ok);
    QString mac = QStringLiteral("lixo");
    EXPECT_FALSE(ObterMAC(QStringLiteral("192.168.0.1"), mac));
    EXPECT_TRUE(mac.isEmpty());
    // A dotted address needs no system at all.
    EXPECT_EQ(ResolverIPv4(QStringLiteral(" 10.0.0.1\t")), "10.0.0.1");
}

TEST(ResolverIPv4, EnderecoPontuadoNaoConsultaOSistema)
{
    // The StrictMock has no expectations, so any call fails the test. Trimmed dotted text and
    // blank input are answered without the fake.
    TSondasInstaladas<StrictMock<TSondasFalsas>> sondas;
    EXPECT_EQ(ResolverIPv4(QStringLiteral("\n192.168.0.1 ")), "192.168.0.1");
    EXPECT_TRUE(ResolverIPv4(QStringLiteral(" \t")).isEmpty());
}

TEST(ResolverIPv4, NomeTomaSomenteUmEnderecoIPv4)
{
    TSondasInstaladas<StrictMock<TSondasFalsas>> sondas;
    // The name is trimmed before it is passed to Resolver, and only the IPv4 family is requested.
    EXPECT_CALL(*sondas, Resolver(Rede, fiIPv4)).WillOnce(Return(Endereco(QStringLiteral("203.0.113.7"), false)));
    EXPECT_EQ(ResolverIPv4(QStringLiteral(" exemplo.net ")), "203.0.113.7");

    // An IPv6 answer to an IPv4 request is discarded rather than returned.
    EXPECT_CALL(*sondas, Resolver(Rede, fiIPv4)).WillOnce(Return(Endereco(QStringLiteral("2001:db8::1"), true)));
    EXPECT_TRUE(ResolverIPv4(Rede).isEmpty());
}

TEST(Pingar, NomeQueNaoResolveNaoEnviaEco)
{
    TSondasInstaladas<StrictMock<TSondasFalsas>> sondas;
    // A default TEnderecoIP is an unresolved answer. No EcoIPv4 expectation is set, so no echo may
    // be sent.
    EXPECT_CALL(*sondas, Resolver(_, fiIPv4)).WillOnce(Return(TEnderecoIP{}));
    const TResultadoPing eco = Pingar(QStringLiteral("nao.existe"), 1000, TtlPadrao);
    EXPECT_FALSE(eco.Ok);
    EXPECT_EQ(eco.Status, StatusTempoEsgotado);
    EXPECT_TRUE(eco.Endereco.isEmpty());
}

TEST(Pingar, EcoVaiAoEnderecoResolvidoComTempoETtl)
{
    TSondasInstaladas<StrictMock<TSondasFalsas>> sondas;
    EXPECT_CALL(*sondas, Resolver(Rede, fiIPv4)).WillOnce(Return(Endereco(QStringLiteral("203.0.113.7"), false)));
    // The echo goes to the resolved address, not the name, and the 700 ms timeout and TTL 64 pass
    // through unchanged.
    EXPECT_CALL(*sondas, EcoIPv4(QStringLiteral("203.0.113.7"), 700u, 64))
        .WillOnce(Return(Eco(QStringLiteral("203.0.113.7"), 0)));
    const TResultadoPing eco = Pingar(Rede, 700, 64);
    EXPECT_TRUE(eco.Ok);
    EXPECT_EQ(eco.TempoMs, 0u);
    EXPECT_EQ(FormatarMs(static_cast<int>(eco.TempoMs)), "<1 ms");
}

TEST(Pingar, RespostaComOutroStatusNaoEhSucesso)
{
    TSondasInstaladas<StrictMock<TSondasFalsas>> sondas;
    // The reply carries a non-success status but has Ok forced true. Pingar must judge by the
    // status and report failure.
    TResultadoPing inalcancavel = Eco(QStringLiteral("10.0.0.1"), 3, 11003);
    inalcancavel.Ok = true; // an implementation that got it wrong
    EXPECT_CALL(*sondas, EcoIPv4(_, _, _)).WillOnce(Return(inalcancavel));
    EXPECT_FALSE(Pingar(QStringLiteral("10.0.0.9"), 1000, TtlPadrao).Ok);
}

// Names that must never reach the system: every probe fails plainly instead.
TEST(EntradaHostil, NomesRecusadosAntesDoSistema)
{
    // rotulo64 is one character over the 63-character label limit. nome254 is 126 × "a." plus
    // "aa", which is 254 characters, one over 253.
    const QString rotulo64(64, QLatin1Char('a'));
    const QString nome254 = QString(QStringLiteral("a.")).repeated(126) + QStringLiteral("aa");
    // Covers null and blank names, C0 controls, a newline followed by a header line, a space,
    // U+0085, an empty label, a lone dot, a leading hyphen, and the overlong label and name.
    const QString nomes[] = {
        QString(),
        QStringLiteral("   "),
        QStringLiteral("www.goo\x01gle.com"),
        QStringLiteral("www.google.com\nHost: outro"),
        QStringLiteral("a b.com"),
        QStringLiteral("www.google.com\u0085x"),
        QStringLiteral("a..b"),
        QStringLiteral("."),
        QStringLiteral("-rf.exemplo"),
        rotulo64 + QStringLiteral(".com"),
        nome254,
    };
    TSondasInstaladas<StrictMock<TSondasFalsas>> sondas; // any call fails the test
    // Every entry point is tried with each name. MontarConsultaDns must return empty bytes, and
    // SondarSaltoIPv4 must return no address.
    for (const QString& nome : nomes)
    {
        SCOPED_TRACE(nome.toStdString());
        EXPECT_TRUE(ResolverIPv4(nome).isEmpty());
        EXPECT_EQ(Pingar(nome, 1000, TtlPadrao).Status, StatusTempoEsgotado);
        EXPECT_FALSE(ResolverEndereco(nome, fiAutomatico).Valido);
        EXPECT_FALSE(PingarHost(nome, fiIPv6, 1000).Ok);
        EXPECT_TRUE(NomeReverso(nome).isEmpty());
        EXPECT_FALSE(ConsultarDns(QStringLiteral("8.8.8.8"), nome, 1500).Ok);
        EXPECT_FALSE(ResolverNome(nome).Ok);
        EXPECT_TRUE(MontarConsultaDns(nome, 1).isEmpty());
        EXPECT_TRUE(SondarSaltoIPv4(nome, 3).Endereco.isEmpty());
    }
}

TEST(EntradaHostil, NomesNoLimiteSaoAceitos)
{
    const QString rotulo63(63, QLatin1Char('a'));
    // 126 × "a." plus "a" gives 253 characters, the longest accepted name. rotulo63 is the longest
    // accepted label.
    const QString nome253 = QString(QStringLiteral("a.")).repeated(126) + QStringLiteral("a");
    TSondasInstaladas<StrictMock<TSondasFalsas>> sondas;
    // Exactly three calls reach the implementation, one per name, so none of the boundary names is
    // refused.
    EXPECT_CALL(*sondas, ResolverNome(_)).Times(3).WillRepeatedly(Return(TResultadoTempo{true, 5}));
    EXPECT_TRUE(ResolverNome(rotulo63 + QStringLiteral(".com")).Ok);
    EXPECT_TRUE(ResolverNome(nome253).Ok);
    EXPECT_TRUE(ResolverNome(nome253 + QStringLiteral(".")).Ok); // the root's dot is not counted
}

TEST(EntradaHostil, NomeInternacionalChegaEmAscii)
{
    TSondasInstaladas<StrictMock<TSondasFalsas>> sondas;
    // The mock matches only the ASCII-compatible (IDNA) form, so the Unicode name must be
    // converted before it reaches the implementation.
    EXPECT_CALL(*sondas, ResolverNome(QStringLiteral("xn--bcher-kva.de"))).WillOnce(Return(TResultadoTempo{true, 9}));
    EXPECT_TRUE(ResolverNome(QStringLiteral("bücher.de")).Ok);
}

TEST(EntradaHostil, ServidorDnsPrecisaSerEnderecoIPv4)
{
    TSondasInstaladas<StrictMock<TSondasFalsas>> sondas;
    // Only a dotted IPv4 server is accepted. An empty string, a name, three octets, trailing text
    // and an IPv6 address all fail with no call.
    for (const char* servidor : {"", "dns.google", "8.8.8", "8.8.8.8; rm", "::1"})
        EXPECT_FALSE(ConsultarDns(QString::fromLatin1(servidor), Rede, 1500).Ok) << servidor;
    // A zero timeout is refused as well.
    EXPECT_FALSE(ConsultarDns(QStringLiteral("8.8.8.8"), Rede, 0).Ok);
}

TEST(SondarSalto, RoteadorNoCaminhoEDestino)
{
    TSondasInstaladas<StrictMock<TSondasFalsas>> sondas;
    // SondarSaltoIPv4 sends an echo with the TTL equal to the hop number and a 1500 ms timeout. A
    // TTL-expired reply gives the router's address and time, and Chegou stays false.
    EXPECT_CALL(*sondas, EcoIPv4(QStringLiteral("8.8.8.8"), 1500u, 2))
        .WillOnce(Return(Eco(QStringLiteral("100.64.0.1"), 7, StatusTtlExpirou)));
    const TSalto roteador = SondarSaltoIPv4(QStringLiteral("8.8.8.8"), 2);
    EXPECT_EQ(roteador.Numero, 2);
    EXPECT_EQ(roteador.Endereco, "100.64.0.1");
    EXPECT_EQ(roteador.TempoMs, 7);
    EXPECT_FALSE(roteador.Chegou);

    // A success reply from the destination itself sets Chegou.
    EXPECT_CALL(*sondas, EcoIPv4(QStringLiteral("8.8.8.8"), 1500u, 9))
        .WillOnce(Return(Eco(QStringLiteral("8.8.8.8"), 12)));
    const TSalto destino = SondarSaltoIPv4(QStringLiteral("8.8.8.8"), 9);
    EXPECT_EQ(destino.Endereco, "8.8.8.8");
    EXPECT_EQ(destino.TempoMs, 12);
    EXPECT_TRUE(destino.Chegou);

    // An empty result (no reply) keeps the hop number, leaves the address empty and sets TempoMs
    // to -1.
    EXPECT_CALL(*sondas, EcoIPv4(QStringLiteral("8.8.8.8"), 1500u, 4)).WillOnce(Return(TResultadoPing{}));
    const TSalto mudo = SondarSaltoIPv4(QStringLiteral("8.8.8.8"), 4);
    EXPECT_EQ(mudo.Numero, 4);
    EXPECT_TRUE(mudo.Endereco.isEmpty());
    EXPECT_EQ(mudo.TempoMs, -1);
    EXPECT_FALSE(mudo.Chegou);
}

namespace
{
/// @brief A fake whose implementation has a hop probe of its own.
class TSondasComSalto : public TSondasFalsas
{
public:
    // Overriding SaltoIPv4 and SaltoIPv6 gives the fake its own hop probes, which SondarSalto and
    // SondarSaltoIPv4 must prefer over plain echoes.
    MOCK_METHOD(TResultadoPing, SaltoIPv4, (const QString& AIP, uint32_t ATempoLimite, uint8_t ATtl), (override));
    MOCK_METHOD(TResultadoPing, SaltoIPv6, (const TEnderecoIP& AEndereco, uint32_t ATempoLimite, uint8_t ATtl),
                (override));
};
} // namespace

TEST(SondarSalto, UsaASondaDeSaltosDaImplementacao)
{
    // No EcoIPv4 or EcoIPv6 expectation is set, so falling back to echoes would fail the test.
    TSondasInstaladas<StrictMock<TSondasComSalto>> sondas; // no echo may be sent
    EXPECT_CALL(*sondas, SaltoIPv4(QStringLiteral("8.8.8.8"), 1500u, 2))
        .WillOnce(Return(Eco(QStringLiteral("100.64.0.1"), 3, StatusTtlExpirou)));
    EXPECT_CALL(*sondas, SaltoIPv6(_, 1500u, 5)).WillOnce(Return(Eco(QStringLiteral("2001:db8::1"), 9)));

    const TSalto roteador = SondarSaltoIPv4(QStringLiteral("8.8.8.8"), 2);
    const TSalto destino = SondarSalto(Endereco(QStringLiteral("2001:db8::1"), true), 5);

    EXPECT_EQ(roteador.Endereco, "100.64.0.1");
    EXPECT_EQ(roteador.TempoMs, 3);
    EXPECT_FALSE(roteador.Chegou);
    EXPECT_EQ(destino.TempoMs, 9);
    EXPECT_TRUE(destino.Chegou);
}

TEST(SondarSalto, RespostaSemTempoConhecidoMantemOEndereco)
{
    TSondasInstaladas<StrictMock<TSondasComSalto>> sondas;
    // With TempoConhecido false, the reply's address is kept but TempoMs becomes -1, which
    // FormatarMs shows as an em dash.
    TResultadoPing semTempo = Eco(QStringLiteral("192.168.0.1"), 0, StatusTtlExpirou);
    semTempo.TempoConhecido = false;
    TResultadoPing chegouSemTempo = Eco(QStringLiteral("8.8.8.8"), 0);
    chegouSemTempo.TempoConhecido = false;
    // Ok is forced true with a non-success status. The hop is treated as unanswered, so its
    // address is dropped and Chegou stays false.
    TResultadoPing sucessoTorto = Eco(QStringLiteral("8.8.8.8"), 4, 11003);
    sucessoTorto.Ok = true; // an implementation that got it wrong
    EXPECT_CALL(*sondas, SaltoIPv4(_, _, 1)).WillOnce(Return(semTempo));
    EXPECT_CALL(*sondas, SaltoIPv4(_, _, 6)).WillOnce(Return(chegouSemTempo));
    EXPECT_CALL(*sondas, SaltoIPv4(_, _, 7)).WillOnce(Return(sucessoTorto));

    const TSalto roteador = SondarSaltoIPv4(QStringLiteral("8.8.8.8"), 1);
    const TSalto destino = SondarSaltoIPv4(QStringLiteral("8.8.8.8"), 6);
    const TSalto torto = SondarSaltoIPv4(QStringLiteral("8.8.8.8"), 7);

    EXPECT_EQ(roteador.Endereco, "192.168.0.1");
    EXPECT_EQ(roteador.TempoMs, -1);
    EXPECT_EQ(FormatarMs(roteador.TempoMs), QStringLiteral("\u2014"));
    EXPECT_EQ(destino.Endereco, "8.8.8.8");
    EXPECT_TRUE(destino.Chegou);
    EXPECT_EQ(destino.TempoMs, -1);
    EXPECT_TRUE(torto.Endereco.isEmpty());
    EXPECT_FALSE(torto.Chegou);
}

TEST(SondarSalto, NumeroForaDoTtlNaoSonda)
{
    TSondasInstaladas<StrictMock<TSondasFalsas>> sondas;
    // Hop numbers outside the TTL range 1 to 255 send no probe. The number is echoed back and the
    // time is -1.
    for (const int numero : {0, -1, 256})
    {
        const TSalto salto = SondarSaltoIPv4(QStringLiteral("8.8.8.8"), numero);
        EXPECT_EQ(salto.Numero, numero);
        EXPECT_EQ(salto.TempoMs, -1);
    }
}

TEST(SondarSalto, IPv6UsaOLimiteDeSaltos)
{
    TSondasInstaladas<StrictMock<TSondasFalsas>> sondas;
    const TEnderecoIP destino = Endereco(QStringLiteral("2001:db8::1"), true);
    // For IPv6 the hop number is passed to EcoIPv6 as the hop limit.
    EXPECT_CALL(*sondas, EcoIPv6(_, 1500u, 3)).WillOnce(Return(Eco(QStringLiteral("2001:db8:ff::1"), 4, StatusTtlExpirou)));
    const TSalto salto = SondarSalto(destino, 3);
    EXPECT_EQ(salto.Endereco, "2001:db8:ff::1");
    EXPECT_FALSE(salto.Chegou);
}

TEST(PingarEndereco, EscolheAFamiliaPeloEndereco)
{
    TSondasInstaladas<StrictMock<TSondasFalsas>> sondas;
    // An invalid address gives a timeout status without touching the fake.
    EXPECT_EQ(PingarEndereco(TEnderecoIP{}, 1000, TtlPadrao).Status, StatusTempoEsgotado);

    // The IPv6 flag of the address decides whether EcoIPv6 or EcoIPv4 is called. The IPv4 echo
    // receives the address text.
    EXPECT_CALL(*sondas, EcoIPv6(_, 900u, TtlPadrao)).WillOnce(Return(Eco(QStringLiteral("::1"), 0)));
    EXPECT_TRUE(PingarEndereco(Endereco(QStringLiteral("::1"), true), 900, TtlPadrao).Ok);

    EXPECT_CALL(*sondas, EcoIPv4(QStringLiteral("127.0.0.1"), 900u, TtlPadrao))
        .WillOnce(Return(Eco(QStringLiteral("127.0.0.1"), 0)));
    EXPECT_TRUE(PingarEndereco(Endereco(QStringLiteral("127.0.0.1"), false), 900, TtlPadrao).Ok);
}

TEST(PingarHost, ResolveComAFamiliaEPingaComTtlPadrao)
{
    TSondasInstaladas<StrictMock<TSondasFalsas>> sondas;
    // InSequence requires resolution in the requested family before the echo. The echo uses
    // TtlPadrao and the given 2000 ms.
    InSequence ordem;
    EXPECT_CALL(*sondas, Resolver(Rede, fiIPv6)).WillOnce(Return(Endereco(QStringLiteral("2001:db8::5"), true)));
    EXPECT_CALL(*sondas, EcoIPv6(_, 2000u, TtlPadrao)).WillOnce(Return(Eco(QStringLiteral("2001:db8::5"), 8)));
    const TResultadoPing eco = PingarHost(Rede, fiIPv6, 2000);
    EXPECT_TRUE(eco.Ok);
    EXPECT_EQ(eco.Endereco, "2001:db8::5");
}

TEST(ResolverEndereco, AutomaticoComDoisPontosVaiDiretoAoIPv6)
{
    TSondasInstaladas<StrictMock<TSondasFalsas>> sondas;
    // Under fiAutomatico, text containing a colon is trimmed and resolved only as IPv6. No IPv4
    // attempt is expected.
    EXPECT_CALL(*sondas, Resolver(QStringLiteral("::1"), fiIPv6)).WillOnce(Return(Endereco(QStringLiteral("::1"), true)));
    const TEnderecoIP endereco = ResolverEndereco(QStringLiteral(" ::1 "), fiAutomatico);
    EXPECT_TRUE(endereco.Valido);
    EXPECT_TRUE(endereco.IPv6);
}

TEST(ResolverEndereco, AutomaticoTentaIPv4AntesDoIPv6)
{
    TSondasInstaladas<StrictMock<TSondasFalsas>> sondas;
    {
        InSequence ordem;
        // The automatic family tries IPv4 first and falls back to IPv6 only when IPv4 gives
        // nothing.
        EXPECT_CALL(*sondas, Resolver(Rede, fiIPv4)).WillOnce(Return(TEnderecoIP{}));
        EXPECT_CALL(*sondas, Resolver(Rede, fiIPv6)).WillOnce(Return(Endereco(QStringLiteral("2001:db8::9"), true)));
    }
    EXPECT_EQ(ResolverEndereco(Rede, fiAutomatico).Texto, "2001:db8::9");

    // When IPv4 succeeds, no IPv6 call follows, because the StrictMock would reject it.
    EXPECT_CALL(*sondas, Resolver(Rede, fiIPv4)).WillOnce(Return(Endereco(QStringLiteral("192.0.2.1"), false)));
    EXPECT_EQ(ResolverEndereco(Rede, fiAutomatico).Texto, "192.0.2.1");
}

TEST(ResolverEndereco, FamiliaFixaNaoCai)
{
    TSondasInstaladas<StrictMock<TSondasFalsas>> sondas;
    // A fixed family never falls back to the other family.
    EXPECT_CALL(*sondas, Resolver(Rede, fiIPv4)).WillOnce(Return(TEnderecoIP{}));
    EXPECT_FALSE(ResolverEndereco(Rede, fiIPv4).Valido);

    // An answer of the other family, or an impossible size, is no answer.
    EXPECT_CALL(*sondas, Resolver(Rede, fiIPv6)).WillOnce(Return(Endereco(QStringLiteral("192.0.2.1"), false)));
    EXPECT_FALSE(ResolverEndereco(Rede, fiIPv6).Valido);
    TEnderecoIP grande = Endereco(QStringLiteral("2001:db8::1"), true);
    // Only Tamanho differs from a valid IPv6 answer, so the refusal comes from the size alone.
    grande.Tamanho = 29;
    EXPECT_CALL(*sondas, Resolver(Rede, fiIPv6)).WillOnce(Return(grande));
    EXPECT_FALSE(ResolverEndereco(Rede, fiIPv6).Valido);
}

TEST(NomeReverso, SoNomesLimpos)
{
    // NiceMock with an ON_CALL default lets NomeReverso resolve its input as often as it needs.
    // Only the reverse lookups are counted.
    TSondasInstaladas<NiceMock<TSondasFalsas>> sondas;
    ON_CALL(*sondas, Resolver(_, fiIPv4)).WillByDefault(Return(Endereco(QStringLiteral("192.0.2.1"), false)));
    // Five answers are returned in order: one clean name, then names with CR/LF, with 1026
    // characters, with U+202E, and with U+2028. Each of the last four must be refused whole, not
    // cleaned.
    EXPECT_CALL(*sondas, NomeDoEndereco(_))
        .WillOnce(Return(QStringLiteral("roteador.lan")))
        .WillOnce(Return(QStringLiteral("falso\r\nnome")))
        .WillOnce(Return(QString(1026, QLatin1Char('a'))))
        .WillOnce(Return(QString::fromUtf8(u8"banco\u202Egpj.exe")))
        .WillOnce(Return(QString::fromUtf8(u8"linha\u2028outra")));
    EXPECT_EQ(NomeReverso(QStringLiteral("192.0.2.1")), "roteador.lan");
    for (int resposta = 0; resposta < 4; ++resposta)
        EXPECT_TRUE(NomeReverso(QStringLiteral("192.0.2.1")).isEmpty()) << resposta;
}

TEST(ObterMAC, VerdadeiroSomenteComResposta)
{
    TSondasInstaladas<StrictMock<TSondasFalsas>> sondas;
    QString mac;
    // 300 is not a valid octet, so the fake is never asked.
    EXPECT_FALSE(ObterMAC(QStringLiteral("192.168.0.300"), mac));

    // The input is trimmed before lookup. An empty MAC from the implementation means false and
    // leaves mac empty.
    EXPECT_CALL(*sondas, ObterMAC(QStringLiteral("192.168.0.20"))).WillOnce(Return(QString()));
    EXPECT_FALSE(ObterMAC(QStringLiteral(" 192.168.0.20"), mac));
    EXPECT_TRUE(mac.isEmpty());

    EXPECT_CALL(*sondas, ObterMAC(QStringLiteral("192.168.0.1"))).WillOnce(Return(QStringLiteral("AA:BB:CC:00:11:22")));
    EXPECT_TRUE(ObterMAC(QStringLiteral("192.168.0.1"), mac));
    EXPECT_EQ(mac, "AA:BB:CC:00:11:22");
}

TEST(TestarServidorDns, DuasConsultasEOMenorTempo)
{
    // A lost query is reported as {false, -1}.
    const TResultadoTempo perdida{false, -1};
    const struct
    {
        TResultadoTempo Primeira;
        TResultadoTempo Segunda;
        TResultadoTempo Esperado;
    } casos[] = {
        {{true, 30}, {true, 20}, {true, 20}},
        {{true, 15}, {true, 40}, {true, 15}},
        {perdida, {true, 25}, {true, 25}},
        {{true, 40}, perdida, {true, 40}},
        {perdida, perdida, {false, -1}},
        {{true, 0}, perdida, {true, 1}},
    };
    // TestarServidorDns sends two queries for HostTeste with a 1500 ms timeout and keeps the
    // smaller successful time. One success is enough, and a 0 ms success is reported as 1.
    for (const auto& caso : casos)
    {
        TSondasInstaladas<StrictMock<TSondasFalsas>> sondas;
        EXPECT_CALL(*sondas, ConsultarDns(QStringLiteral("9.9.9.9"), QString::fromLatin1(HostTeste), 1500))
            .WillOnce(Return(caso.Primeira))
            .WillOnce(Return(caso.Segunda));
        const TResultadoTempo resultado = TestarServidorDns(QStringLiteral("9.9.9.9"));
        EXPECT_EQ(resultado.Ok, caso.Esperado.Ok);
        EXPECT_EQ(resultado.TempoMs, caso.Esperado.TempoMs);
    }
}

TEST(ResolverNomeETestarHttp, TemposDeSucessoNuncaZero)
{
    TSondasInstaladas<StrictMock<TSondasFalsas>> sondas;
    // A 0 ms success becomes 1. A failure reports -1 even though 80 was measured.
    EXPECT_CALL(*sondas, ResolverNome(Rede)).WillOnce(Return(TResultadoTempo{true, 0})).WillOnce(Return(TResultadoTempo{false, 80}));
    EXPECT_EQ(ResolverNome(Rede).TempoMs, 1);
    EXPECT_EQ(ResolverNome(Rede).TempoMs, -1);

    // A captive portal's page fails the check, but its time is still reported.
    EXPECT_CALL(*sondas, TestarHttp()).WillOnce(Return(TResultadoTempo{true, 0})).WillOnce(Return(TResultadoTempo{false, 95}));
    EXPECT_EQ(TestarHttp().TempoMs, 1);
    // Unlike ResolverNome, a failing TestarHttp keeps the measured 95 instead of -1.
    const TResultadoTempo portal = TestarHttp();
    EXPECT_FALSE(portal.Ok);
    EXPECT_EQ(portal.TempoMs, 95);
}

TEST(FormatarMs, TresFormas)
{
    // Any negative value gives an em dash, 0 gives "<1 ms", and anything else gives the number
    // followed by " ms".
    EXPECT_EQ(FormatarMs(-1), QStringLiteral("\u2014"));
    EXPECT_EQ(FormatarMs(-250), QStringLiteral("\u2014"));
    EXPECT_EQ(FormatarMs(0), "<1 ms");
    EXPECT_EQ(FormatarMs(1), "1 ms");
    EXPECT_EQ(FormatarMs(1234), "1234 ms");
}

TEST(MontarConsultaDns, MensagemPadrao)
{
    // The 32 bytes are a 12-byte header starting with the identifier, then the length-prefixed
    // labels, the root's zero byte, and then type and class.
    const QByteArray esperado("\xBE\xEF\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00"
                              "\x03" "www" "\x06" "google" "\x03" "com" "\x00\x00\x01\x00\x01",
                              32);
    EXPECT_EQ(MontarConsultaDns(QStringLiteral("www.google.com"), 0xBEEF), esperado);
    // A trailing root dot produces the same message.
    EXPECT_EQ(MontarConsultaDns(QStringLiteral("www.google.com."), 0xBEEF), esperado);
    for (const uint16_t identificador : {uint16_t{0}, uint16_t{1}, uint16_t{65534}})
    {
        const QByteArray consulta = MontarConsultaDns(QStringLiteral("a.b"), identificador);
        // For "a.b" this is 12 + 4 + 1 + 4 = 21 bytes.
        ASSERT_EQ(consulta.size(), 12 + 4 + 1 + 4); // header, "\1a\1b", root, type and class
        // The identifier is stored high byte first. For example, 65534 gives byte 0 = 0xFF and
        // byte 1 = 0xFE.
        EXPECT_EQ(static_cast<uint8_t>(consulta[0]), identificador >> 8);
        EXPECT_EQ(static_cast<uint8_t>(consulta[1]), identificador & 0xFF);
        // A query lacks the response bit, so checking it against its own identifier gives
        // rdIgnorar.
        EXPECT_EQ(AvaliarRespostaDns(consulta, identificador), rdIgnorar) << "a query is not an answer";
    }
}

namespace
{
// Builds a zeroed datagram of ATamanho bytes, with the identifier high byte first in bytes 0–1 and
// the two flag bytes in 2–3. Sizes under 4 stay all zero, so short datagrams can be built.
QByteArray Resposta(uint16_t AIdentificador, uint8_t AFlags1, uint8_t AFlags2, int ATamanho = 40)
{
    QByteArray datagrama(ATamanho, '\0');
    if (ATamanho >= 4)
    {
        datagrama[0] = static_cast<char>(AIdentificador >> 8);
        datagrama[1] = static_cast<char>(AIdentificador & 0xFF);
        datagrama[2] = static_cast<char>(AFlags1);
        datagrama[3] = static_cast<char>(AFlags2);
    }
    return datagrama;
}
} // namespace

TEST(AvaliarRespostaDns, IdentificadorBitDeRespostaECodigo)
{
    const struct
    {
        QByteArray Datagrama;
        TRespostaDns Esperado;
        const char* Caso;
    } casos[] = {
        {Resposta(0x1234, 0x81, 0x80), rdAceita, "no error"},
        {Resposta(0x1234, 0x81, 0x83), rdAceita, "name does not exist"},
        {Resposta(0x1234, 0x81, 0x82), rdRecusada, "server failure"},
        {Resposta(0x1234, 0x81, 0x85), rdRecusada, "refused"},
        {Resposta(0x1234, 0x84, 0x01), rdRecusada, "format error"},
        {Resposta(0x1235, 0x81, 0x80), rdIgnorar, "another identifier"},
        {Resposta(0x3412, 0x81, 0x80), rdIgnorar, "identifier bytes swapped"},
        {Resposta(0x1234, 0x01, 0x80), rdIgnorar, "response bit clear"},
        {Resposta(0x1234, 0x81, 0x80, 12), rdAceita, "header only"},
        {Resposta(0x1234, 0x81, 0x80, 11), rdIgnorar, "truncated header"},
        {QByteArray(), rdIgnorar, "empty"},
        {Resposta(0x1234, 0x81, 0x80, 4096), rdAceita, "larger than the receive buffer"},
    };
    // With the matching identifier and the response bit set, "no error" and "name does not exist"
    // give rdAceita and the other codes give rdRecusada. A wrong or byte-swapped identifier, a
    // clear response bit, fewer than 12 bytes or an empty datagram give rdIgnorar. A 4096-byte
    // datagram is still accepted.
    for (const auto& caso : casos)
        EXPECT_EQ(AvaliarRespostaDns(caso.Datagrama, 0x1234), caso.Esperado) << caso.Caso;
}
