/*
 * Unit tests for the network helpers: IPv4 text checks, conversions between dotted text, 32-bit
 * integers, prefixes and masks, byte and link-speed formatting under the default locale, adapter
 * ordering, snapshots and copies, IP settings comparisons, and the lookups that go through the
 * installed adapter inventory service. Tests that change the default locale put the C locale back
 * afterwards. Tests that install a fake inventory in the service registry remove it again. This
 * way later tests see neither.
 */
#include <gtest/gtest.h>

#include "base/uServico.h"
#include "uImpressaoQt.h"

#include <algorithm>
#include <string_view>

#include <QLocale>

#include "network/uRede.h"

// Surrounding whitespace is accepted, but each of the four parts must be a plain ASCII decimal
// from 0 to 255 with no leading zeros; a non-ASCII digit, a sign, a trailing dot or a fifth part
// all fail.
TEST(IPValido, AceitaSomenteQuatroOctetosCanonicos)
{
    const struct
    {
        const char* Texto;
        bool Valido;
    } casos[] = {
        {"192.168.0.1", true}, {" 10.0.0.255\t", true}, {"0.0.0.0", true}, {"255.255.255.255", true},
        {"192.168.0", false}, {"192.168.0.1.5", false}, {"192.168.00.1", false}, {"192.168..1", false},
        {"256.1.1.1", false}, {"1.2.3.4a", false}, {"", false}, {"1.2.3.-4", false}, {"1.2.3.4.", false},
        {"1.2.3.1000", false}, {"\u0661.2.3.4", false},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(IPValido(QString::fromUtf8(caso.Texto)), caso.Valido) << caso.Texto;
}

TEST(IPParaInteiro, ConverteEVolta)
{
    // The first octet is the most significant byte: 192 = 0xC0, 168 = 0xA8, 0, 10 = 0x0A.
    EXPECT_EQ(IPParaInteiro("192.168.0.10"), 0xC0A8000Au);
    EXPECT_EQ(IPParaInteiro("1.2.3"), 0u);
    EXPECT_EQ(IPParaInteiro("0.0.0.0"), 0u);
    EXPECT_EQ(InteiroParaIP(0xC0A8000Au), "192.168.0.10");
    EXPECT_EQ(InteiroParaIP(0xFFFFFFFFu), "255.255.255.255");
}

TEST(Mascaras, PrefixoEMascara)
{
    EXPECT_EQ(PrefixoParaMascara(24), "255.255.255.0");
    EXPECT_EQ(PrefixoParaMascara(32), "255.255.255.255");
    EXPECT_EQ(PrefixoParaMascara(0), "0.0.0.0");
    // Prefixes outside 0..32 are clamped: -5 acts as 0 and 40 as 32.
    EXPECT_EQ(PrefixoParaMascara(-5), "0.0.0.0");
    EXPECT_EQ(PrefixoParaMascara(40), "255.255.255.255");
    EXPECT_EQ(PrefixoParaMascara(1), "128.0.0.0");

    EXPECT_EQ(MascaraParaPrefixo("0.0.0.0"), 0);
    EXPECT_EQ(MascaraParaPrefixo("255.255.255.0"), 24);
    EXPECT_EQ(MascaraParaPrefixo("255.255.255.255"), 32);
    // -1 marks both a mask with gaps in its bits and malformed text.
    EXPECT_EQ(MascaraParaPrefixo("255.255.0.255"), -1);
    EXPECT_EQ(MascaraParaPrefixo("255.255.255"), -1);

    EXPECT_TRUE(MascaraValida("128.0.0.0"));
    EXPECT_TRUE(MascaraValida("255.255.255.252"));
    EXPECT_FALSE(MascaraValida("255.255.255.254"));
    EXPECT_FALSE(MascaraValida("255.255.255.255"));
    EXPECT_FALSE(MascaraValida("0.0.0.0"));
    EXPECT_FALSE(MascaraValida("255.0.255.0"));
}

TEST(MesmaRede, ComparaAsRedesPelaMascara)
{
    EXPECT_TRUE(MesmaRede("192.168.1.10", "192.168.2.10", "255.255.0.0"));
    EXPECT_FALSE(MesmaRede("192.168.1.10", "192.168.2.10", "255.255.255.0"));
    // An address that does not parse is never in the same network.
    EXPECT_FALSE(MesmaRede("192.168.1.10", "192.168.1.x", "255.255.255.0"));
    // The mask is not checked for contiguity here.
    EXPECT_TRUE(MesmaRede("10.1.2.3", "10.9.2.3", "255.0.255.0"));
}

// Fixture for tests that change the process-wide default locale; TearDown restores the C locale so
// the choice does not leak into later tests.
class Formatacao : public ::testing::Test
{
protected:
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_F(Formatacao, BytesComSeparadorDoUsuario)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Sizes step by 1024, show up to two decimals with trailing zeros dropped and stop at TB:
    // 1234567 / 1048576 ≈ 1.177 gives 1.18 MB, and 2048 TB stays in TB.
    EXPECT_EQ(FormatarBytes(0), "0 B");
    EXPECT_EQ(FormatarBytes(512), "512 B");
    EXPECT_EQ(FormatarBytes(1023), "1023 B");
    EXPECT_EQ(FormatarBytes(1024), "1 KB");
    EXPECT_EQ(FormatarBytes(1536), "1.5 KB");
    EXPECT_EQ(FormatarBytes(1048576), "1 MB");
    EXPECT_EQ(FormatarBytes(1234567), "1.18 MB");
    EXPECT_EQ(FormatarBytes(2048ull << 40), "2048 TB");

    // The decimal separator follows the default locale, so the same 1536 bytes read 1,5 in
    // Brazilian Portuguese.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    EXPECT_EQ(FormatarBytes(1536), "1,5 KB");
}

TEST_F(Formatacao, VelocidadeDoEnlace)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // A zero speed shows an em dash instead of a number.
    EXPECT_EQ(FormatarVelocidade(0), "\u2014");
    // Below 1000000000 the value is shown as whole Mbps rounded to nearest: 866.7 gives 867,
    // 999.999999 gives 1000 while still in Mbps, and 0.4 gives 0.
    EXPECT_EQ(FormatarVelocidade(100000000), "100 Mbps");
    EXPECT_EQ(FormatarVelocidade(866700000), "867 Mbps");
    EXPECT_EQ(FormatarVelocidade(999999999), "1000 Mbps");
    EXPECT_EQ(FormatarVelocidade(400000), "0 Mbps");
    // From 1000000000 up the unit is Gbps with decimals only when needed, 2.5 for 2500000000.
    EXPECT_EQ(FormatarVelocidade(1000000000), "1 Gbps");
    EXPECT_EQ(FormatarVelocidade(2500000000ull), "2.5 Gbps");
    EXPECT_EQ(FormatarVelocidade(10000000000ull), "10 Gbps");

    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    EXPECT_EQ(FormatarVelocidade(2500000000ull), "2,5 Gbps");
}

namespace
{
// Builds an adapter with only name, connection state and gateway set, every other field left at
// its default.
TAdaptador Adaptador(const char* ANome, bool AConectado, const char* AGateway)
{
    TAdaptador a;
    a.Nome = QString::fromUtf8(ANome);
    a.Conectado = AConectado;
    a.Gateway = QString::fromUtf8(AGateway);
    return a;
}
} // namespace

// Connected adapters come before disconnected ones, those with a gateway first within each group,
// then by name: Ethernet is the only connected one with a gateway, and Celular leads the
// disconnected pair.
TEST(TAdaptador, OrdemConectadosDepoisGatewayDepoisNome)
{
    TListaAdaptadores lista = {
        Adaptador("Wi-Fi", false, ""),         Adaptador("ethernet 2", true, ""),
        Adaptador("Ethernet", true, "10.0.0.1"), Adaptador("bluetooth", true, ""),
        Adaptador("Celular", false, "10.1.1.1"),
    };
    OrdenarAdaptadores(lista);
    QStringList nomes;
    for (const TAdaptador& a : lista)
        nomes << a.Nome;
    EXPECT_EQ(nomes, QStringList({"Ethernet", "bluetooth", "ethernet 2", "Celular", "Wi-Fi"}));
}

TEST(TAdaptador, ConfigDeUmAdaptadorDhcpGuardaOEnderecoAtual)
{
    TAdaptador a;
    a.DhcpHabilitado = true;
    a.IPs = {"192.168.0.20", "192.168.0.21"};
    a.Prefixo = 24;
    a.Gateway = "192.168.0.1";
    a.Dns = {"192.168.0.1", "8.8.8.8", "1.1.1.1"};

    // With DHCP on, the snapshot is automatic yet keeps the first IP, the mask derived from prefix
    // 24 and only the first two DNS servers; the third appears only in DnsTexto, joined by middle
    // dots.
    const TConfigIP config = a.Config();
    EXPECT_EQ(config.Modo, miAutomatico);
    EXPECT_EQ(config.IP, "192.168.0.20");
    EXPECT_EQ(config.Mascara, "255.255.255.0");
    EXPECT_EQ(config.Gateway, "192.168.0.1");
    EXPECT_TRUE(config.DnsAutomatico);
    EXPECT_EQ(config.Dns1, "192.168.0.1");
    EXPECT_EQ(config.Dns2, "8.8.8.8");
    // Although it carries address texts, the snapshot matches the empty automatic settings in
    // address.
    EXPECT_TRUE(config.MesmoEndereco(TConfigIP::Automatica()));
    EXPECT_EQ(a.DnsTexto(), "192.168.0.1 \u00B7 8.8.8.8 \u00B7 1.1.1.1");

    a.DhcpHabilitado = false;
    a.DnsManual = true;
    a.Prefixo = 0;
    EXPECT_EQ(a.Config().Modo, miManual);
    EXPECT_FALSE(a.Config().DnsAutomatico);
    EXPECT_EQ(a.Config().Mascara, "");
}

TEST(TAdaptador, EnderecoValido)
{
    TAdaptador a;
    // No IP, a link-local 169.254 address, the all-zero address and unparsable text all fail the
    // check.
    EXPECT_FALSE(a.TemIPValido());
    for (const char* ip : {"169.254.12.3", "0.0.0.0", "10.0.0.300"})
    {
        a.IPs = {QString::fromLatin1(ip)};
        EXPECT_FALSE(a.TemIPValido()) << ip;
    }
    a.IPs = {"10.0.0.3"};
    EXPECT_TRUE(a.TemIPValido());
    a.Tipo = TipoWiFi;
    EXPECT_TRUE(a.EhWiFi());
}

TEST(TAdaptador, ClonarEhIndependente)
{
    TAdaptador a;
    a.Nome = "Ethernet";
    a.IPs = {"10.0.0.3"};
    // The copy's lists and strings can be changed without touching the source.
    TAdaptador copia = a.Clonar();
    copia.IPs.append("10.0.0.4");
    copia.Nome += " 2";
    EXPECT_EQ(a.IPs.size(), 1);
    EXPECT_EQ(a.Nome, "Ethernet");
}

TEST(TConfigIP, ComparacoesPorModoEnderecoEDns)
{
    TConfigIP fixa;
    fixa.Modo = miManual;
    fixa.IP = "192.168.0.50";
    fixa.Mascara = "255.255.255.0";
    fixa.Gateway = "192.168.0.1";
    fixa.DnsAutomatico = false;
    fixa.Dns1 = "8.8.8.8";

    TConfigIP outra = fixa;
    // Igual needs both the address part and the DNS part to match; the following steps change one
    // part at a time.
    EXPECT_TRUE(fixa.Igual(outra));
    outra.Gateway = "";
    EXPECT_FALSE(fixa.MesmoEndereco(outra));
    EXPECT_TRUE(fixa.MesmoDns(outra));
    outra = fixa;
    outra.IP = "192.168.0.050";
    EXPECT_FALSE(fixa.MesmoEndereco(outra)) << "texts are compared as they are";
    outra = fixa;
    outra.Dns2 = "8.8.4.4";
    EXPECT_FALSE(fixa.MesmoDns(outra));
    outra.DnsAutomatico = true;
    EXPECT_FALSE(fixa.MesmoDns(outra));
    EXPECT_TRUE(TConfigIP::Automatica().Igual(TConfigIP::Automatica()));

    TConfigIP automatica = TConfigIP::Automatica();
    automatica.Dns1 = "1.1.1.1";
    EXPECT_TRUE(automatica.MesmoDns(TConfigIP::Automatica())) << "automatic DNS ignores the texts";
}

namespace
{
// Test double for the adapter inventory: returns whatever Lista holds, reports Rota as the route's
// interface whatever the destination, and echoes the asked index into BytesRecebidos so a test can
// see which index reached it.
class TInventarioFalso : public IInventarioAdaptadores
{
public:
    TListaAdaptadores Lista;
    std::optional<uint32_t> Rota;

    TListaAdaptadores Ler() override { return Lista; }
    std::optional<uint32_t> InterfaceDaRota(const QString&) override { return Rota; }
    TEstatisticasPlaca Estatisticas(uint32_t AIfIndex) override
    {
        TEstatisticasPlaca estatisticas;
        estatisticas.BytesRecebidos = AIfIndex;
        estatisticas.Valido = true;
        return estatisticas;
    }
};

// Installs the fake as the inventory service before each test, listing Wi-Fi (index 3, no gateway)
// before Ethernet (index 2, gateway), and uninstalls it afterwards so tests without this fixture
// see no inventory.
class Inventario : public ::testing::Test
{
protected:
    std::shared_ptr<TInventarioFalso> FFalso = std::make_shared<TInventarioFalso>();

    void SetUp() override
    {
        TAdaptador wifi = Adaptador("Wi-Fi", true, "");
        wifi.IfIndex = 3;
        TAdaptador cabo = Adaptador("Ethernet", true, "10.0.0.1");
        cabo.IfIndex = 2;
        FFalso->Lista = {wifi, cabo};
        TServico<IInventarioAdaptadores>::Instalar(FFalso);
    }
    void TearDown() override { TServico<IInventarioAdaptadores>::Instalar(nullptr); }
};
} // namespace

TEST_F(Inventario, ListaOrdenadaEBuscaSemDiferencaDeCaixa)
{
    // The fake's list comes back sorted, so Ethernet with its gateway is first although Wi-Fi was
    // listed first.
    const TListaAdaptadores lista = ListarAdaptadores();
    ASSERT_EQ(lista.size(), 2u);
    EXPECT_EQ(lista[0].Nome, "Ethernet");

    // The name lookup ignores case.
    const auto encontrado = BuscarAdaptador("wi-fi");
    ASSERT_TRUE(encontrado.has_value());
    EXPECT_EQ(encontrado->IfIndex, 3u);
    EXPECT_FALSE(BuscarAdaptador("Bluetooth").has_value());
    // The echoed 7 shows the index is forwarded unchanged.
    EXPECT_EQ(LerEstatisticas(7).BytesRecebidos, 7u);
}

TEST_F(Inventario, PreferidoEhODaRotaSenaoOPrimeiro)
{
    const TListaAdaptadores lista = ListarAdaptadores();
    // The preferred adapter is the one whose IfIndex matches the route's interface; an index not
    // in the list (99) or no route at all falls back to the first adapter, and an empty list gives
    // empty text.
    FFalso->Rota = 3;
    EXPECT_EQ(AdaptadorPreferido(lista), "Wi-Fi");
    FFalso->Rota = 99;
    EXPECT_EQ(AdaptadorPreferido(lista), "Ethernet");
    FFalso->Rota.reset();
    EXPECT_EQ(AdaptadorPreferido(lista), "Ethernet");
    EXPECT_EQ(AdaptadorPreferido({}), "");
}

// Runs with no inventory service installed; the helpers then give an empty list and statistics
// marked invalid.
TEST(InventarioAusente, ListaVaziaEContadoresInvalidos)
{
    EXPECT_TRUE(ListarAdaptadores().empty());
    EXPECT_FALSE(LerEstatisticas(1).Valido);
}

TEST(SemCaracteresPerigosos, TiraControlesSeparadoresEDirecionais)
{
    using namespace std::literals;
    // The cases use u16string_view literals with explicit sizes because one holds an embedded NUL
    // a C string would stop at; "\x85" and "e" are separate literals so the hex escape does not
    // swallow the e.
    const struct
    {
        std::u16string_view Texto;
        std::u16string_view Limpo;
    } casos[] = {
        {u"Casa"sv, u"Casa"sv},
        {u"São Paulo"sv, u"São Paulo"sv},
        {u"a\tb\r\nc\0d\x7F\x85" u"e"sv, u"abcde"sv},
        {u"um\u2028dois\u2029tres"sv, u"umdoistres"sv},
        {u"\u202A" u"a\u202B" u"b\u202C" u"c\u202D" u"d\u202Egpj.exe"sv, u"abcdgpj.exe"sv},
        {u"\u2066x\u2067y\u2068z\u2069"sv, u"xyz"sv},
        // Marks that only hint a direction, and their neighbours, belong to ordinary text.
        {u"\u200F\u05E9\u05DC\u200E"sv, u"\u200F\u05E9\u05DC\u200E"sv},
        {u"\u2027\u2065\u206A"sv, u"\u2027\u2065\u206A"sv},
    };
    // Removed: control characters, DEL, U+0085, line and paragraph separators, embeddings and
    // overrides U+202A to U+202E, and isolates U+2066 to U+2069.
    for (const auto& caso : casos)
    {
        const QString texto = QString::fromUtf16(caso.Texto.data(), static_cast<qsizetype>(caso.Texto.size()));
        const QString limpo = QString::fromUtf16(caso.Limpo.data(), static_cast<qsizetype>(caso.Limpo.size()));
        EXPECT_EQ(SemCaracteresPerigosos(texto), limpo) << texto.toStdString();
        // The per-character predicate must agree with the cleaner: a text holds a flagged
        // character exactly when cleaning changes it.
        EXPECT_EQ(std::any_of(texto.cbegin(), texto.cend(), CaractereInvisivelPerigoso), texto != limpo);
    }
}
