/*
 * Unit tests for the subnet sweep. They drive TVarreduraSubrede in the order it needs: Iniciar
 * with an adapter, IndicesASondar for the cells to probe, one Relatar per answer, then Sugerir or
 * Escolher. After each step they check the cell kinds, the device rows and the counts.
 * FaixaDoAdaptador is checked against a table of addresses and prefixes. The second half installs
 * fake probes and runs SondarEnderecos on the finder's pool, pumping the Qt queue until queued
 * reports have reached the sweep. It also checks that cancelling the token stops every report that
 * has not yet been delivered.
 */
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThreadPool>

#include "probes/uSugestao.h"
#include "uImpressaoQt.h"
#include "uSondasFalsas.h"

using ::testing::_;
using ::testing::Invoke;
using ::testing::NiceMock;
using ::testing::Return;

// The free-address finder without its window: range, cells, devices in address order,
// the suggestion, and the probes that feed it.

namespace
{

// Builds one adapter named eth0 with a single IP. Gateway and MAC default to empty, and an empty
// gateway leaves the range with no router (Roteador -1).
TAdaptador Placa(const QString& AIP, int APrefixo, const QString& AGateway = {}, const QString& AMAC = {})
{
    TAdaptador placa;
    placa.Nome = QStringLiteral("eth0");
    placa.IPs = {AIP};
    placa.Prefixo = APrefixo;
    placa.Gateway = AGateway;
    placa.MAC = AMAC;
    return placa;
}

// The tests report a silent address with an empty MAC; a non-empty MAC means the address answered.
TRespostaEndereco Resposta(int AIndice, const QString& AMAC = {}, const QString& ANome = {})
{
    TRespostaEndereco resposta;
    resposta.Indice = AIndice;
    resposta.MAC = AMAC;
    resposta.Nome = ANome;
    return resposta;
}

// MacA stands for any neighbour that answers and MacB for this computer's own adapter, so the
// tests can tell the two rows apart.
const QString MacA = QStringLiteral("02:00:00:00:00:0A");
const QString MacB = QStringLiteral("02:00:00:00:00:0B");

/// A sweep around 192.168.0.37/24 (router .1) in which every address in AUsados answers
/// and all the others stay silent.
TVarreduraSubrede VarreduraCom(const std::set<int>& AUsados)
{
    TVarreduraSubrede varredura;
    varredura.Iniciar(Placa(QStringLiteral("192.168.0.37"), 24, QStringLiteral("192.168.0.1")));
    // IndicesASondar leaves out this computer's own index (.37), so one report per listed index
    // settles every cell and the sweep ends concluded.
    for (int indice : varredura.IndicesASondar())
        varredura.Relatar(Resposta(indice, AUsados.count(indice) ? MacA : QString()));
    return varredura;
}

// Both ends are inclusive: Intervalo(1, 254) holds 254 indices.
std::set<int> Intervalo(int ADe, int AAte)
{
    std::set<int> indices;
    for (int indice = ADe; indice <= AAte; ++indice)
        indices.insert(indice);
    return indices;
}

/// Runs the user-interface thread's queue until APronto holds, for at most 10 s.
bool EsperarAte(const std::function<bool()>& APronto)
{
    QElapsedTimer relogio;
    relogio.start();
    // The 2 ms sleep keeps the loop from spinning while workers post reports; processEvents is
    // what delivers them to this thread.
    while (!APronto() && relogio.elapsed() < 10000)
    {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The condition is checked again after the loop, so one met right at the deadline still
    // counts.
    return APronto();
}

} // namespace

// Each row gives the network address as text, the prefix actually used, the first and last host
// index in the last octet, this computer's index, and the router's index or -1. Example: .70/26
// gives network .64 and hosts .65 to .126, because the 64 addresses lose the network and broadcast
// ones. For .5/30 the hosts are only .5 and .6.
TEST(Sugestao, FaixaConformeOPrefixo)
{
    struct TCaso
    {
        const char* IP;
        int Prefixo;
        const char* Gateway;
        const char* Rede;
        int PrefixoUsado;
        int Primeiro;
        int Ultimo;
        int Proprio;
        int Roteador;
    };
    const TCaso casos[] = {
        {"192.168.0.37", 24, "192.168.0.1", "192.168.0.0", 24, 1, 254, 37, 1},
        {"192.168.0.70", 26, "192.168.0.65", "192.168.0.64", 26, 65, 126, 70, 65},
        {"192.168.0.5", 30, "", "192.168.0.4", 30, 5, 6, 5, -1},
        // A larger network is named as it is but swept only within this computer's /24.
        {"10.1.2.3", 16, "10.1.0.1", "10.1.0.0", 16, 1, 254, 3, -1},
        {"10.1.2.3", 16, "10.1.2.254", "10.1.0.0", 16, 1, 254, 3, 254},
        // Prefixes that leave no hosts to sweep, or none at all, count as 24.
        {"172.16.5.9", 0, "", "172.16.5.0", 24, 1, 254, 9, -1},
        {"172.16.5.9", 31, "", "172.16.5.0", 24, 1, 254, 9, -1},
        {"172.16.5.9", 24, "nao-e-ip", "172.16.5.0", 24, 1, 254, 9, -1},
    };
    for (const TCaso& caso : casos)
    {
        SCOPED_TRACE(std::string(caso.IP) + "/" + std::to_string(caso.Prefixo));
        const TFaixaSubrede faixa =
            FaixaDoAdaptador(Placa(QString::fromLatin1(caso.IP), caso.Prefixo, QString::fromLatin1(caso.Gateway)));
        EXPECT_EQ(InteiroParaIP(faixa.Rede), QString::fromLatin1(caso.Rede));
        EXPECT_EQ(faixa.Prefixo, caso.PrefixoUsado);
        EXPECT_EQ(faixa.Primeiro, caso.Primeiro);
        EXPECT_EQ(faixa.Ultimo, caso.Ultimo);
        EXPECT_EQ(faixa.Proprio, caso.Proprio);
        EXPECT_EQ(faixa.Roteador, caso.Roteador);
        EXPECT_EQ(faixa.Endereco(faixa.Proprio), QString::fromLatin1(caso.IP));
    }
}

// For .70/26 with router .65, a fresh sweep marks .70 as this computer, .65 as the router, the
// other hosts .66 to .126 as pending and every other cell as outside. The device list starts with
// only this computer's row, carrying the adapter's MAC.
TEST(Sugestao, InicioMarcaFaixaEstePCERoteador)
{
    TVarreduraSubrede varredura;
    varredura.Iniciar(Placa(QStringLiteral("192.168.0.70"), 26, QStringLiteral("192.168.0.65"), MacB));

    for (int indice = 0; indice < CelulasSubrede; ++indice)
    {
        SCOPED_TRACE(indice);
        const TTipoCelula esperado = indice == 70                    ? tcEste
                                     : indice == 65                  ? tcGateway
                                     : indice >= 65 && indice <= 126 ? tcPendente
                                                                     : tcFora;
        EXPECT_EQ(varredura.Celulas().Tipo(indice), esperado);
    }
    const QList<int> sondados = varredura.IndicesASondar();
    // The 62 hosts minus this computer's .70 leave 61 to probe, and the router is among them.
    EXPECT_EQ(sondados.size(), 61);
    EXPECT_EQ(sondados.front(), 65); // the router is probed too
    EXPECT_EQ(sondados.back(), 126);
    EXPECT_FALSE(sondados.contains(70));
    EXPECT_EQ(varredura.Total(), 61);
    EXPECT_EQ(varredura.Pendentes(), 61);
    EXPECT_EQ(varredura.Faixa().Quantidade(), 62);
    ASSERT_EQ(varredura.Aparelhos().size(), 1u);
    EXPECT_TRUE(varredura.Aparelhos().front().Proprio);
    EXPECT_EQ(varredura.Aparelhos().front().Indice, 70);
    EXPECT_EQ(varredura.Aparelhos().front().MAC, MacB);
    EXPECT_EQ(varredura.Celulas().Escolhido(), -1);
    EXPECT_TRUE(varredura.IPEscolhido().isEmpty());
}

// The suggestion tries .200 to .250 first, then .50 to .99, then any free address, always taking
// the lowest free index within a band. For example, {250, 210, 205} gives 205, {99, 49, 100, 251}
// gives 99, and {251, 12, 49} gives 12.
TEST(Sugestao, PreferenciaDe200A250DepoisDe50A99DepoisOPrimeiroLivre)
{
    struct TCaso
    {
        const char* Nome;
        std::set<int> Livres;
        int Esperado;
    };
    const TCaso casos[] = {
        {".201 e .60 livres", {201, 60}, 201},
        {".200 a .250 ocupados, .60 livre", {60, 30, 251}, 60},
        {"só .20 livre", {20}, 20},
        {"de .50 a .99 antes do resto", {99, 49, 100, 251}, 99},
        {"o primeiro de cada trecho", {250, 210, 205}, 205},
        {"fora dos trechos, o menor", {251, 12, 49}, 12},
        {"nenhum livre", {}, -1},
    };
    for (const TCaso& caso : casos)
    {
        SCOPED_TRACE(caso.Nome);
        // Every index starts out as answering and the case's free ones are then removed. .37 sits
        // in the set too, but it is never probed, so it has no effect.
        std::set<int> usados = Intervalo(1, 254);
        for (int livre : caso.Livres)
            usados.erase(livre);
        TVarreduraSubrede varredura = VarreduraCom(usados);
        ASSERT_TRUE(varredura.Concluida());
        EXPECT_EQ(varredura.Sugerir(), caso.Esperado);
        EXPECT_EQ(varredura.Celulas().Escolhido(), caso.Esperado);
        EXPECT_EQ(varredura.IPEscolhido(),
                  caso.Esperado < 0 ? QString() : QStringLiteral("192.168.0.%1").arg(caso.Esperado));
        if (caso.Esperado >= 0)
        {
            EXPECT_EQ(varredura.Celulas().Tipo(caso.Esperado), tcSelecionado);
        }
        EXPECT_EQ(varredura.Livres(), static_cast<int>(caso.Livres.size()));
    }
}

// .70/26 spans .65 to .126. The .200 band lies wholly outside it, and the .50 band overlaps only
// at .65 to .99, so .90 beats .100.
TEST(Sugestao, SugestaoSoDentroDaFaixa)
{
    // With the prefix 26 at .70, the preferred parts lie outside the range.
    TVarreduraSubrede varredura;
    varredura.Iniciar(Placa(QStringLiteral("192.168.0.70"), 26));
    for (int indice : varredura.IndicesASondar())
        varredura.Relatar(Resposta(indice, indice == 100 || indice == 90 ? QString() : MacA));
    EXPECT_EQ(varredura.Sugerir(), 90);
    EXPECT_EQ(varredura.IPEscolhido(), "192.168.0.90");
}

// A cell reported free can be chosen while the sweep is still running. Sugerir then runs over the
// finished sweep and lands on the same cell, which stays selected and still counts among the free
// ones.
TEST(Sugestao, SugestaoSubstituiAEscolhaFeitaDuranteAVarreduraSemPerdeLa)
{
    TVarreduraSubrede varredura;
    varredura.Iniciar(Placa(QStringLiteral("192.168.0.37"), 24));
    const QList<int> indices = varredura.IndicesASondar();
    varredura.Relatar(Resposta(20));
    ASSERT_TRUE(varredura.Escolher(20));
    for (int indice : indices)
        if (indice != 20)
            varredura.Relatar(Resposta(indice, MacA));

    // The only free address was picked by hand: it is still the one suggested.
    EXPECT_EQ(varredura.Sugerir(), 20);
    EXPECT_EQ(varredura.Celulas().Tipo(20), tcSelecionado);
    EXPECT_EQ(varredura.Livres(), 1);
}

// Escolher refuses a used cell (82), the router (65), this computer (70), a cell outside the range
// (10), a still-pending cell (83) and indices beyond the cells (-1, 256). Choosing another free
// cell moves the selection, and the old cell goes back to free. Choosing the current one again
// returns true.
TEST(Sugestao, EscolhaSoEmCelulaLivre)
{
    TVarreduraSubrede varredura;
    varredura.Iniciar(Placa(QStringLiteral("192.168.0.70"), 26, QStringLiteral("192.168.0.65")));
    varredura.Relatar(Resposta(80));
    varredura.Relatar(Resposta(81));
    varredura.Relatar(Resposta(82, MacA));

    for (int indice : {82, 65, 70, 10, 83, -1, 256})
    {
        SCOPED_TRACE(indice);
        EXPECT_FALSE(varredura.Escolher(indice));
        EXPECT_EQ(varredura.Celulas().Escolhido(), -1);
    }
    ASSERT_TRUE(varredura.Escolher(80));
    EXPECT_EQ(varredura.Celulas().Tipo(80), tcSelecionado);
    ASSERT_TRUE(varredura.Escolher(81));
    EXPECT_EQ(varredura.Celulas().Tipo(80), tcLivre);
    EXPECT_EQ(varredura.Celulas().Tipo(81), tcSelecionado);
    EXPECT_TRUE(varredura.Escolher(81));
    EXPECT_EQ(varredura.IPEscolhido(), "192.168.0.81");
}

// Relatar returns the row at which the device was inserted, so the list stays in address order.
// This computer's row for .37 exists from the start. Trace: 200→1, 5→0, 1→0, 100→3 (giving
// 1,5,37,100,200), 40→3, 254→6.
TEST(Sugestao, RelatosForaDeOrdemMantemAOrdemDosEnderecos)
{
    TVarreduraSubrede varredura;
    varredura.Iniciar(Placa(QStringLiteral("192.168.0.37"), 24, QStringLiteral("192.168.0.1"), MacB));
    const std::pair<int, int> relatos[] = {{200, 1}, {5, 0}, {1, 0}, {100, 3}, {40, 3}, {254, 6}};
    for (const auto& [indice, posicao] : relatos)
        EXPECT_EQ(varredura.Relatar(Resposta(indice, MacA, QStringLiteral("h%1").arg(indice))), posicao) << indice;
    EXPECT_EQ(varredura.Relatar(Resposta(7)), -1); // silent: no row

    std::vector<int> ordem;
    for (const TAparelho& aparelho : varredura.Aparelhos())
        ordem.push_back(aparelho.Indice);
    EXPECT_EQ(ordem, (std::vector<int>{1, 5, 37, 40, 100, 200, 254}));
    EXPECT_TRUE(varredura.Aparelhos()[0].Roteador);
    EXPECT_EQ(varredura.Aparelhos()[0].Nome, "h1");
    EXPECT_TRUE(varredura.Aparelhos()[2].Proprio);
    EXPECT_EQ(varredura.Aparelhos()[2].MAC, MacB);
    EXPECT_EQ(varredura.EmUso(), 6);
    // Six answers and one silent report settle 7 of the 253 probed cells.
    EXPECT_EQ(varredura.Pendentes(), 253 - 7);
}

// One rule for every figure: the range's addresses, this computer's among the ones in use,
// so that in use and free add up to the addresses once every cell is settled.
TEST(Sugestao, ContagemSempreSobreOsEnderecosDaFaixa)
{
    // Before any report, EmUso already counts this computer's address. Pending cells are neither
    // used nor free, so Livres is 0.
    TVarreduraSubrede varredura;
    varredura.Iniciar(Placa(QStringLiteral("192.168.0.37"), 24, QStringLiteral("192.168.0.1")));
    TContagemVarredura contagem = varredura.Contagem();
    EXPECT_EQ(contagem.Enderecos, 254);
    EXPECT_EQ(contagem.EmUso, 1);
    EXPECT_EQ(contagem.Livres, 0);

    for (int indice : varredura.IndicesASondar())
        varredura.Relatar(Resposta(indice, indice == 1 || indice == 10 || indice == 200 ? MacA : QString()));
    contagem = varredura.Contagem();
    EXPECT_EQ(contagem.Enderecos, 254);
    // .1, .10 and .200 answered, plus this computer, makes 4. That leaves 254 − 4 = 250 free.
    EXPECT_EQ(contagem.EmUso, 4);
    EXPECT_EQ(contagem.Livres, 250);
    EXPECT_EQ(contagem.EmUso + contagem.Livres, contagem.Enderecos);
    EXPECT_EQ(contagem.EmUso, static_cast<int>(varredura.Aparelhos().size()));

    varredura.Iniciar(Placa(QStringLiteral("192.168.0.70"), 26));
    EXPECT_EQ(varredura.Contagem().Enderecos, 62);
}

// The router cell keeps its kind whether it answered or not and can never be chosen. Only an
// answer adds its device row and counts it in use.
TEST(Sugestao, RoteadorFicaRoteadorRespondendoOuNao)
{
    for (bool responde : {true, false})
    {
        SCOPED_TRACE(responde);
        TVarreduraSubrede varredura;
        varredura.Iniciar(Placa(QStringLiteral("192.168.0.37"), 24, QStringLiteral("192.168.0.1")));
        varredura.Relatar(Resposta(1, responde ? MacA : QString()));
        EXPECT_EQ(varredura.Celulas().Tipo(1), tcGateway);
        EXPECT_EQ(varredura.EmUso(), responde ? 1 : 0);
        EXPECT_EQ(varredura.Aparelhos().size(), responde ? 2u : 1u);
        EXPECT_FALSE(varredura.Escolher(1));
    }
}

// Relatar returns -1, and changes nothing, for a cell already settled, for this computer's cell,
// for a cell outside the range and for an index beyond the cells. Total is 61 here.
TEST(Sugestao, ContaCadaEnderecoUmaVezSo)
{
    TVarreduraSubrede varredura;
    varredura.Iniciar(Placa(QStringLiteral("192.168.0.70"), 26));
    const int total = varredura.Total();
    varredura.Relatar(Resposta(80, MacA));
    // Repeated, this computer, outside the range: nothing changes.
    for (const TRespostaEndereco& resposta : {Resposta(80, MacA), Resposta(80), Resposta(70, MacA), Resposta(10, MacA),
                                              Resposta(-1), Resposta(300, MacA)})
        EXPECT_EQ(varredura.Relatar(resposta), -1);
    EXPECT_EQ(varredura.Pendentes(), total - 1);
    EXPECT_EQ(varredura.EmUso(), 1);
    EXPECT_EQ(varredura.Celulas().Tipo(80), tcUsado);
    EXPECT_EQ(varredura.Celulas().Tipo(10), tcFora);
    EXPECT_EQ(varredura.Aparelhos().size(), 2u);

    for (int indice : varredura.IndicesASondar())
        varredura.Relatar(Resposta(indice));
    EXPECT_TRUE(varredura.Concluida());
    EXPECT_EQ(varredura.Pendentes(), 0);
    // Of the 61 cells, .80 is used and the rest answered silently, so 60 are free.
    EXPECT_EQ(varredura.Livres(), total - 1);
    EXPECT_EQ(varredura.Celulas().Tipo(81), tcLivre);
}

// Iniciar clears the previous run's devices, counts, choice and cell kinds. It leaves only this
// computer's row and puts every probed cell back to pending.
TEST(Sugestao, ReinicioComecaDoZero)
{
    TVarreduraSubrede varredura = VarreduraCom({10, 11});
    varredura.Sugerir();
    varredura.Iniciar(Placa(QStringLiteral("192.168.0.37"), 24, QStringLiteral("192.168.0.1")));
    EXPECT_EQ(varredura.EmUso(), 0);
    EXPECT_EQ(varredura.Pendentes(), 253);
    EXPECT_EQ(varredura.Aparelhos().size(), 1u);
    EXPECT_EQ(varredura.Celulas().Escolhido(), -1);
    EXPECT_EQ(varredura.Celulas().Tipo(10), tcPendente);
    // Reports are accepted again after a restart.
    EXPECT_EQ(varredura.Relatar(Resposta(10, MacA)), 0);
}

namespace
{

/// Probes a /24 around 192.168.0.37 (router .1) with the fake installed, until every
/// report arrived or the wait ran out; the reports in arrival order.
struct TSondagem
{
    // Each probing run gets its own token, so cancelling one run touches no other.
    TToken Token = NovoCancelamento();
    TVarreduraSubrede Varredura;
    // Relatos receives exactly what reached the callback, in arrival order, so a dropped report is
    // visible as a missing entry.
    std::vector<TRespostaEndereco> Relatos;

    void Iniciar()
    {
        Varredura.Iniciar(Placa(QStringLiteral("192.168.0.37"), 24, QStringLiteral("192.168.0.1")));
        // The callback captures this, so the TSondagem must stay alive, and stay where it is, for
        // as long as reports can still be delivered.
        SondarEnderecos(Token, Varredura.Faixa(), Varredura.IndicesASondar(), [this](const TRespostaEndereco& AResposta) {
            Relatos.push_back(AResposta);
            Varredura.Relatar(AResposta);
        });
    }
};

/// The fake probes for one test; the finder's workers are done before it goes.
class SondarEnderecos : public ::testing::Test
{
protected:
    void TearDown() override { EsperarPool(); }

    /// Waits for every worker of the finder's pool.
    static void EsperarPool()
    {
        // The pool is found by its object name among the application's children. If it does not
        // exist, there is nothing to wait for.
        if (auto* pool = QCoreApplication::instance()->findChild<QThreadPool*>(QStringLiteral("poolDoLocalizador")))
            pool->waitForDone();
    }

    // NiceMock keeps calls the test sets no expectation on, such as Resolver, from producing
    // warnings.
    TSondasInstaladas<NiceMock<TSondasFalsas>> Falsas;
};

} // namespace

// The fake answers .200 and .1 out of order, then repeats .200 with an empty MAC, and never
// answers .99. The sweep must still get one report per probed address. .200 keeps its first MAC
// and gets its name, and .99 is treated as silent. Because .200 is taken, the suggestion moves on
// to .201.
TEST_F(SondarEnderecos, UmLoteRelataCadaEnderecoComNomeDosQueResponderam)
{
    QStringList pedidos;
    EXPECT_CALL(*Falsas, ObterMACs(_, _, _))
        .WillOnce(Invoke([&](const QStringList& AIPs, const auto& AoResponder, const auto&) {
            pedidos = AIPs;
            // Out of order, one address twice, one not at all.
            AoResponder(QStringLiteral("192.168.0.200"), MacA);
            AoResponder(QStringLiteral("192.168.0.1"), MacB);
            AoResponder(QStringLiteral("192.168.0.200"), QString());
            for (const QString& ip : AIPs)
                if (ip != QLatin1String("192.168.0.200") && ip != QLatin1String("192.168.0.1")
                    && ip != QLatin1String("192.168.0.99"))
                    AoResponder(ip, QString());
        }));
    ON_CALL(*Falsas, Resolver(_, _)).WillByDefault(Invoke([](const QString& AHost, TFamiliaIP) {
        return Endereco(AHost, false);
    }));
    ON_CALL(*Falsas, NomeDoEndereco(_)).WillByDefault(Invoke([](const TEnderecoIP& AEndereco) {
        return AEndereco.Texto == QLatin1String("192.168.0.200") ? QStringLiteral("impressora.lan") : QString();
    }));
    // A name is asked for only for addresses that answered with a MAC, here .200 and .1.
    EXPECT_CALL(*Falsas, NomeDoEndereco(_)).Times(2);

    TSondagem sondagem;
    sondagem.Iniciar();
    ASSERT_TRUE(EsperarAte([&] { return sondagem.Varredura.Concluida(); }));

    // The 253 requests run from .1 to .254 without this computer's .37, the same order as
    // IndicesASondar.
    EXPECT_EQ(pedidos.size(), 253);
    EXPECT_EQ(pedidos.front(), "192.168.0.1");
    EXPECT_FALSE(pedidos.contains(QStringLiteral("192.168.0.37")));
    EXPECT_EQ(sondagem.Relatos.size(), 253u);
    std::map<int, TRespostaEndereco> porIndice;
    for (const TRespostaEndereco& relato : sondagem.Relatos)
        porIndice[relato.Indice] = relato;
    EXPECT_EQ(porIndice.size(), 253u);
    EXPECT_EQ(porIndice[200].MAC, MacA);
    EXPECT_EQ(porIndice[200].Nome, "impressora.lan");
    EXPECT_EQ(porIndice[1].MAC, MacB);
    EXPECT_TRUE(porIndice[1].Nome.isEmpty());
    // An address the lookup never settled counts as free.
    EXPECT_FALSE(porIndice[99].Respondeu());
    EXPECT_EQ(sondagem.Varredura.Celulas().Tipo(99), tcLivre);
    EXPECT_EQ(sondagem.Varredura.Sugerir(), 201);
}

// The lookup answers .10 and then throws. Every address still gets a report, so the sweep
// concludes. Of the 253 probed, .10 is used and the silent router .1 is not free, leaving 251
// free.
TEST_F(SondarEnderecos, FalhaDaConsultaContaComoNinguemRespondendo)
{
    EXPECT_CALL(*Falsas, ObterMACs(_, _, _))
        .WillOnce(Invoke([](const QStringList&, const auto& AoResponder, const auto&) {
            AoResponder(QStringLiteral("192.168.0.10"), MacA);
            throw std::runtime_error("netlink");
        }));

    TSondagem sondagem;
    sondagem.Iniciar();
    ASSERT_TRUE(EsperarAte([&] { return sondagem.Varredura.Concluida(); }));
    EXPECT_EQ(sondagem.Relatos.size(), 253u);
    EXPECT_EQ(sondagem.Varredura.EmUso(), 1);
    EXPECT_EQ(sondagem.Varredura.Celulas().Tipo(10), tcUsado);
    EXPECT_EQ(sondagem.Varredura.Livres(), 251);
}

// The fake reports its first address, waits until the token is cancelled, then reports two more,
// one of them with a MAC. Because the queue is not run before cancelling, even the first report is
// dropped. The sweep keeps all 253 pending and no name is looked up.
TEST_F(SondarEnderecos, TokenCanceladoNaoRelataMaisNada)
{
    std::atomic<bool> relatouAntes{false};
    std::atomic<bool> terminou{false};
    EXPECT_CALL(*Falsas, ObterMACs(_, _, _))
        .WillOnce(Invoke([&](const QStringList& AIPs, const auto& AoResponder, const auto& ACancelado) {
            AoResponder(AIPs.at(0), QString());
            relatouAntes = true;
            while (!ACancelado())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Whatever settles now must not reach the window, nor ask for a name.
            AoResponder(AIPs.at(1), QString());
            AoResponder(AIPs.at(2), MacA);
            terminou = true;
        }));
    EXPECT_CALL(*Falsas, NomeDoEndereco(_)).Times(0);

    TSondagem sondagem;
    sondagem.Iniciar();
    // Waits without running the queue, so the first report is still queued when the
    // token is cancelled.
    while (!relatouAntes)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    sondagem.Token->Cancelar();
    while (!terminou)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Once the pool is idle, any report that was going to be queued is already queued. The single
    // processEvents would then deliver it before the checks.
    EsperarPool();
    QCoreApplication::processEvents();

    EXPECT_TRUE(sondagem.Relatos.empty());
    EXPECT_EQ(sondagem.Varredura.Pendentes(), 253);
}
