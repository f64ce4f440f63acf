/*
 * Covers the DNS page's rules with the default TDnsList catalog and adapters built by Placa. The
 * tests rely on the catalog's order: row 0 is the router, and fixed DNS pairs are chosen to match
 * specific catalog rows, such as rows 1, 2 and 4. The last test replaces the network probes with
 * gmock fakes to check that MedirServidoresDns queries every server at once and reports each
 * result under its own index.
 */
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include <gtest/gtest.h>

#include "app/uRankingDns.h"
#include "uSondasFalsas.h"

using ::testing::_;
using ::testing::NiceMock;

// The DNS page's rules: rows for an adapter, the initial selection, the fastest row and
// its tag, and what applying a row changes.

namespace
{

// Tag texts are compared literally, so they must match what the rules produce.
const QString EmUso = QStringLiteral("Em uso");
const QString MaisRapido = QStringLiteral("Mais rápido");
#ifdef Q_OS_WIN
// The system default tag is named after the platform, so its expected text depends on the build.
const QString PadraoDoSistema = QStringLiteral("Padrão do Windows");
#else
const QString PadraoDoSistema = QStringLiteral("Padrão do sistema");
#endif

/// An address from the router 192.168.0.20/24; DNS from the router unless ADns is given,
/// which fixes it by hand.
TAdaptador Placa(const QStringList& ADns = {}, bool ADhcp = true)
{
    TAdaptador placa;
    placa.Nome = QStringLiteral("Cabo");
    placa.DhcpHabilitado = ADhcp;
    placa.IPs = {QStringLiteral("192.168.0.20")};
    placa.Prefixo = 24;
    placa.Gateway = QStringLiteral("192.168.0.1");
    // Without explicit DNS the gateway is the DNS and DnsManual is false; with any list given,
    // DnsManual is true.
    placa.Dns = ADns.isEmpty() ? QStringList{QStringLiteral("192.168.0.1")} : ADns;
    placa.DnsManual = !ADns.isEmpty();
    return placa;
}

// Sets Ms only on the first ATempos.size() rows and leaves the rest as they were; the row count
// must be at least the number of times given.
std::vector<TLinhaDns> ComTempos(std::vector<TLinhaDns> ALinhas, const std::vector<int>& ATempos)
{
    for (size_t i = 0; i < ATempos.size(); ++i)
        ALinhas[i].Ms = ATempos[i];
    return ALinhas;
}

} // namespace

// Row 0 is the router with no catalog entry and the adapter's DNS as its address; it is in use,
// with the in-use tag ahead of the system tag. Each catalog row keeps its entry's pointer, name,
// tags and description, and shows both addresses joined by " · ". Every row starts at MsMedindo.
TEST(MontarLinhasDns, RoteadorAutomaticoPrimeiroDepoisOCatalogoNaOrdem)
{
    const TDnsList catalogo;
    const TAdaptador placa = Placa();
    const std::vector<TLinhaDns> linhas = MontarLinhasDns(&placa, catalogo);

    ASSERT_EQ(linhas.size(), catalogo.List().size() + 1);
    EXPECT_EQ(linhas[0].Dns, nullptr);
    EXPECT_EQ(linhas[0].Nome, QStringLiteral("Do roteador (automático)"));
    EXPECT_EQ(linhas[0].Ip1, QStringLiteral("192.168.0.1"));
    EXPECT_TRUE(linhas[0].EmUso);
    EXPECT_EQ(linhas[0].Tags, (QStringList{EmUso, PadraoDoSistema}));
    for (size_t i = 1; i < linhas.size(); ++i)
    {
        const TDns& provedor = catalogo.List()[i - 1];
        EXPECT_EQ(linhas[i].Dns, &provedor);
        EXPECT_EQ(linhas[i].Nome, provedor.Name);
        EXPECT_EQ(linhas[i].Ip1, provedor.Ip1);
        EXPECT_EQ(linhas[i].IPs, provedor.Ip1 + QStringLiteral(" · ") + provedor.Ip2);
        EXPECT_EQ(linhas[i].Tags, provedor.Tags);
        EXPECT_EQ(linhas[i].Descricao, provedor.Description);
        EXPECT_FALSE(linhas[i].EmUso);
    }
    for (const TLinhaDns& linha : linhas)
        EXPECT_EQ(linha.Ms, MsMedindo);
}

// When the fixed pair matches catalog row 1, that row gets the in-use tag in front of its own. The
// router row loses it but still takes the gateway as its address, so it can be measured.
TEST(MontarLinhasDns, DnsFixoAMaoMarcaOProvedorEMedeORoteador)
{
    const TDnsList catalogo;
    const TAdaptador placa = Placa({QStringLiteral("1.1.1.1"), QStringLiteral("1.0.0.1")});
    const std::vector<TLinhaDns> linhas = MontarLinhasDns(&placa, catalogo);

    EXPECT_FALSE(linhas[0].EmUso);
    EXPECT_EQ(linhas[0].Ip1, QStringLiteral("192.168.0.1"));
    EXPECT_EQ(linhas[0].Tags, QStringList{PadraoDoSistema});
    EXPECT_TRUE(linhas[1].EmUso);
    EXPECT_EQ(linhas[1].Tags, (QStringList{EmUso, QStringLiteral("Privacidade")}));
    for (size_t i = 2; i < linhas.size(); ++i)
        EXPECT_FALSE(linhas[i].EmUso) << linhas[i].Nome.toStdString();
}

// Without an adapter, the router row has no address and no row is in use.
TEST(MontarLinhasDns, SemPlacaNadaEmUsoEORoteadorSemEndereco)
{
    const TDnsList catalogo;
    const std::vector<TLinhaDns> linhas = MontarLinhasDns(nullptr, catalogo);
    EXPECT_TRUE(linhas[0].Ip1.isEmpty());
    EXPECT_TRUE(linhas[0].IPs.isEmpty());
    for (const TLinhaDns& linha : linhas)
    {
        EXPECT_FALSE(linha.EmUso);
        EXPECT_FALSE(linha.Tags.contains(EmUso));
    }
}

// A fixed server missing from the catalog marks no row, not even the router row.
TEST(MontarLinhasDns, ServidorFixoForaDoCatalogoNaoMarcaNinguem)
{
    const TAdaptador placa = Placa({QStringLiteral("10.0.0.53")});
    const TDnsList catalogo;
    for (const TLinhaDns& linha : MontarLinhasDns(&placa, catalogo))
        EXPECT_FALSE(linha.EmUso) << linha.Nome.toStdString();
}

TEST(SelecaoInicialDns, LembradaDepoisProvedorEmUsoDepoisORoteador)
{
    const TDnsList catalogo;
    const TAdaptador automatica = Placa();
    const TAdaptador quad9 = Placa({QStringLiteral("9.9.9.9")});
    const std::vector<TLinhaDns> linhasAuto = MontarLinhasDns(&automatica, catalogo);
    const std::vector<TLinhaDns> linhasQuad9 = MontarLinhasDns(&quad9, catalogo);

    // A remembered index inside the list wins. Both -1 and an index past the end fall back to the
    // row in use (row 4 for this fixed server), and with automatic DNS that row is the router, 0.
    EXPECT_EQ(SelecaoInicialDns(linhasQuad9, 2), 2);
    EXPECT_EQ(SelecaoInicialDns(linhasQuad9, -1), 4);
    EXPECT_EQ(SelecaoInicialDns(linhasQuad9, 99), 4);
    EXPECT_EQ(SelecaoInicialDns(linhasAuto, -1), 0);
}

// Every row starts unanswered and only the leading rows get times. The lowest time wins, ties go
// to the lower index, and 0 ms counts as an answer. With no answers the result is -1 and no row is
// tagged.
TEST(MarcarMaisRapido, MenorTempoEmpateFicaComOPrimeiroSemRespostaNaoConta)
{
    const TDnsList catalogo;
    const TAdaptador placa = Placa({QStringLiteral("8.8.8.8")});
    const struct
    {
        std::vector<int> Tempos;
        int Esperada;
    } casos[] = {
        {{20, 15, 9, 40}, 2},
        {{20, 9, 30, 9}, 1},
        {{MsSemResposta, MsSemResposta, 50}, 2},
        {{0, 3}, 0},
        {{MsSemResposta, MsSemResposta, MsSemResposta, MsSemResposta, MsSemResposta, MsSemResposta, MsSemResposta,
          MsSemResposta, MsSemResposta, MsSemResposta},
         -1},
    };
    for (const auto& caso : casos)
    {
        std::vector<TLinhaDns> linhas = MontarLinhasDns(&placa, catalogo);
        for (TLinhaDns& linha : linhas)
            linha.Ms = MsSemResposta;
        linhas = ComTempos(linhas, caso.Tempos);
        EXPECT_EQ(LinhaMaisRapida(linhas), caso.Esperada);
        MarcarMaisRapido(linhas);
        for (int i = 0; i < static_cast<int>(linhas.size()); ++i)
            EXPECT_EQ(linhas[static_cast<size_t>(i)].Tags.contains(MaisRapido), i == caso.Esperada) << i;
    }
}

// Row 2 is in use here, so the fastest tag goes right after the in-use tag. On row 0, which has no
// in-use tag, it goes first.
TEST(MarcarMaisRapido, DepoisDeEmUsoOuPrimeiroESemDuplicarAoMedirDeNovo)
{
    const TDnsList catalogo;
    const TAdaptador placa = Placa({QStringLiteral("8.8.8.8")});
    std::vector<TLinhaDns> linhas = ComTempos(MontarLinhasDns(&placa, catalogo), {30, 20, 10});

    MarcarMaisRapido(linhas);
    EXPECT_EQ(linhas[2].Tags, (QStringList{EmUso, MaisRapido, QStringLiteral("Suporta IPv6")}));

    // A new measurement moves the tag: the old holder loses it, and calling again adds no second
    // copy.
    linhas = ComTempos(std::move(linhas), {5, 20, 10});
    MarcarMaisRapido(linhas);
    EXPECT_EQ(linhas[0].Tags, (QStringList{MaisRapido, PadraoDoSistema}));
    EXPECT_EQ(linhas[2].Tags, (QStringList{EmUso, QStringLiteral("Suporta IPv6")}));

    MarcarMaisRapido(linhas);
    EXPECT_EQ(linhas[0].Tags.count(MaisRapido), 1);

    // A provider without tags gets the one tag alone.
    linhas = ComTempos(std::move(linhas), {50, 50, 50, 50, 50, 50, 1});
    MarcarMaisRapido(linhas);
    EXPECT_EQ(linhas[6].Tags, QStringList{MaisRapido});
}

// Applying a row keeps the adapter's address and changes only the DNS. A catalog row fixes its two
// servers, while the router row means automatic DNS on DHCP. On a fixed address with a gateway,
// the router row fixes the gateway as DNS; without one it falls back to automatic.
TEST(ConfigDnsDaLinha, SoODnsMuda)
{
    const TDnsList catalogo;
    const TAdaptador automatica = Placa();
    const TAdaptador fixaComRoteador = Placa({QStringLiteral("8.8.8.8"), QStringLiteral("8.8.4.4")}, false);
    TAdaptador fixaSemRoteador = fixaComRoteador;
    fixaSemRoteador.Gateway.clear();
    // The rows come from the automatic adapter for every case; only the adapter passed in changes.
    const std::vector<TLinhaDns> linhas = MontarLinhasDns(&automatica, catalogo);

    const struct
    {
        const char* Caso;
        const TAdaptador& Placa;
        int Linha;
        bool Automatico;
        const char* Dns1;
        const char* Dns2;
    } casos[] = {
        {"provider on DHCP", automatica, 4, false, "9.9.9.9", "149.112.112.112"},
        {"provider on a fixed address", fixaComRoteador, 1, false, "1.1.1.1", "1.0.0.1"},
        {"automatic on DHCP", automatica, 0, true, "", ""},
        {"automatic on a fixed address: the router", fixaComRoteador, 0, false, "192.168.0.1", ""},
        {"automatic on a fixed address without router", fixaSemRoteador, 0, true, "", ""},
    };
    for (const auto& caso : casos)
    {
        const TConfigIP antes = caso.Placa.Config();
        const TConfigIP nova = ConfigDnsDaLinha(caso.Placa, linhas[static_cast<size_t>(caso.Linha)]);
        EXPECT_TRUE(nova.MesmoEndereco(antes)) << caso.Caso;
        EXPECT_EQ(nova.DnsAutomatico, caso.Automatico) << caso.Caso;
        EXPECT_EQ(nova.Dns1, QString::fromUtf8(caso.Dns1)) << caso.Caso;
        EXPECT_EQ(nova.Dns2, QString::fromUtf8(caso.Dns2)) << caso.Caso;
    }
}

TEST(MedirServidoresDns, TodosAoMesmoTempoCadaResultadoComSeuIndice)
{
    // NiceMock keeps gmock quiet about calls that have no expectation set.
    TSondasInstaladas<NiceMock<TSondasFalsas>> sondas;
    const QStringList servidores{"1.1.1.1", "8.8.8.8", "9.9.9.9", "77.88.8.8", "94.140.14.14", "203.0.113.9"};
    std::mutex trava;
    std::condition_variable todos;
    int chegaram = 0;
    bool juntos = true;
    // Every server's first query waits until all servers have sent theirs: one after the
    // other, the first would wait alone (ten seconds at most, then give up).
    ON_CALL(*sondas, ConsultarDns(_, _, _)).WillByDefault([&](const QString& AServidor, const QString&, int) {
        std::unique_lock espera(trava);
        // Only the first servers.size() calls wait; any later query returns at once.
        if (++chegaram <= servidores.size())
        {
            // Each arrival wakes the waiters so they can check the count. juntos stays true only
            // if every wait ended because all servers had arrived, not by timeout.
            todos.notify_all();
            juntos = todos.wait_for(espera, std::chrono::seconds(10), [&] { return chegaram >= servidores.size(); }) &&
                     juntos;
        }
        // The last address returns a default result, which the test expects as not Ok with TempoMs
        // -1. The others answer index + 10 ms, so each result can be matched to its server.
        if (AServidor == "203.0.113.9")
            return TResultadoTempo{};
        return TResultadoTempo{true, static_cast<int>(servidores.indexOf(AServidor)) + 10};
    });

    std::mutex travaResultados;
    std::map<int, TResultadoTempo> resultados;
    // Results can arrive from several threads at once, so the map is written under its own lock.
    MedirServidoresDns(servidores, [&](int AIndice, const TResultadoTempo& AResultado) {
        std::lock_guard guarda(travaResultados);
        resultados[AIndice] = AResultado;
    });

    EXPECT_TRUE(juntos) << "the servers were measured one after another";
    ASSERT_EQ(resultados.size(), static_cast<size_t>(servidores.size()));
    // Checks every server except the last, which is checked as a failure below.
    for (int i = 0; i + 1 < servidores.size(); ++i)
    {
        EXPECT_TRUE(resultados[i].Ok) << i;
        EXPECT_EQ(resultados[i].TempoMs, i + 10) << i;
    }
    EXPECT_FALSE(resultados[static_cast<int>(servidores.size()) - 1].Ok);
    EXPECT_EQ(resultados[static_cast<int>(servidores.size()) - 1].TempoMs, -1);
}
