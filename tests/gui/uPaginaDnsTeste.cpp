/*
 * Runs the DNS page against made-up servers that the test drives through TServidoresDns: SetUp
 * sends every ConsultarDns call of the probe mock there, and each query waits, when held, until
 * the test releases its server. A fixed clock, a temporary INI file and a fake main window make
 * the time label, the tags and the applied configurations checkable. Tests choose adapters with
 * Placas, build and show the page with Abrir, and wait with Concluir or Ate for rounds that run on
 * the global thread pool to reach the rows. Row 0 is always the router and row i the catalogue
 * entry i-1.
 */
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include "kit/uUIKit.h"
#include "pages/uPaginaDns.h"
#include "uImpressaoQt.h"
#include "uJanelaFalsa.h"
#include "uRelogioFalso.h"
#include "uSondasFalsas.h"

using ::testing::_;
using ::testing::Invoke;
using ::testing::NiceMock;

// The DNS page against made-up DNS servers that answer when the test lets them: nothing is
// sent and nothing sleeps.

namespace
{

// Text of lblMedido while a round is still running; after it ends the label reads "medido às" and
// the clock's time.
const QString Medindo = QStringLiteral("medindo…");
const QString EmUso = QStringLiteral("Em uso");
const QString MaisRapido = QStringLiteral("Mais rápido");
#ifdef Q_OS_WIN
const QString Padrao = QStringLiteral("Padrão do Windows");
#else
const QString Padrao = QStringLiteral("Padrão do sistema");
#endif
// The router row plus nine catalogue rows: the tests map row i to catalogue entry i-1 for i from 1
// to 9.
constexpr int Linhas = 10;

/// @brief The made-up DNS servers: each answers in its own time (-1: never), at once or,
/// while held, only once the test lets that server go.
class TServidoresDns
{
public:
    // The time is read only after a query is released, so a time set after the query is already
    // waiting still counts. A negative time means no answer.
    void Tempo(const QString& AServidor, int AMs)
    {
        std::lock_guard trava(FTrava);
        FTempos[AServidor] = AMs;
    }
    // From now on each query blocks in ConsultarDns until its server is released or SoltarTodos
    // runs.
    void Segurar()
    {
        std::lock_guard trava(FTrava);
        FSegurando = true;
    }
    // A released server stays in FSoltos, so the second of its two queries also passes. notify_all
    // wakes every waiting query so each one checks its own server.
    void Soltar(const QString& AServidor)
    {
        std::lock_guard trava(FTrava);
        FSoltos.insert(AServidor);
        FCondicao.notify_all();
    }
    // FSoltos is kept, but once FSegurando is false no query waits. TearDown and the case loop
    // call this first, so no pool thread stays blocked and waitForDone can return.
    void SoltarTodos()
    {
        std::lock_guard trava(FTrava);
        FSegurando = false;
        FCondicao.notify_all();
    }
    // Counts queries that have started, including held ones. A server never asked gives 0 through
    // value().
    int Consultas(const QString& AServidor) const
    {
        std::lock_guard trava(FTrava);
        return FConsultas.value(AServidor);
    }

    // Counts the query before it waits, so held queries already show in Consultas. The wait keeps
    // the lock only while it checks the predicate, so setters on the test thread can run
    // meanwhile.
    TResultadoTempo ConsultarDns(const QString& AServidor, const QString&, int)
    {
        std::unique_lock trava(FTrava);
        ++FConsultas[AServidor];
        FCondicao.wait(trava, [&] { return !FSegurando || FSoltos.contains(AServidor); });
        // Servers with no time set answer in 20 ms, which is why untouched rows read 20.
        const int tempo = FTempos.value(AServidor, 20);
        // A negative time gives a default-built result, which the page shows as -1 in the row.
        return tempo < 0 ? TResultadoTempo{} : TResultadoTempo{true, tempo};
    }

private:
    // mutable so the const Consultas can lock it. It guards every field below, because queries
    // from the pool and setters from the test thread can run at the same time.
    mutable std::mutex FTrava;
    std::condition_variable FCondicao;
    QHash<QString, int> FTempos;
    QHash<QString, int> FConsultas;
    QSet<QString> FSoltos;
    bool FSegurando = false;
};

/// Cabo: an address and DNS from the router 192.168.0.1.
TAdaptador Cabo()
{
    TAdaptador placa;
    placa.Nome = QStringLiteral("Cabo");
    placa.Conectado = true;
    placa.DhcpHabilitado = true;
    placa.IPs = {QStringLiteral("192.168.0.20")};
    placa.Prefixo = 24;
    placa.Gateway = QStringLiteral("192.168.0.1");
    placa.Dns = {QStringLiteral("192.168.0.1")};
    return placa;
}

/// Wi-Fi: an address and DNS from another router, 10.0.0.1.
TAdaptador WiFi()
{
    TAdaptador placa = Cabo();
    placa.Nome = QStringLiteral("Wi-Fi");
    placa.IPs = {QStringLiteral("10.0.0.20")};
    placa.Gateway = QStringLiteral("10.0.0.1");
    placa.Dns = {QStringLiteral("10.0.0.1")};
    return placa;
}

/// Cabo with the DNS fixed by hand to ADns.
TAdaptador CaboComDns(const QStringList& ADns)
{
    TAdaptador placa = Cabo();
    placa.Dns = ADns;
    // A hand-set DNS takes the "Em uso" tag off the router row and enables btnAuto.
    placa.DnsManual = true;
    return placa;
}

/// Escritório: a fixed address 10.1.2.30/24, router 10.1.2.1, fixed DNS 9.9.9.9.
TAdaptador Escritorio()
{
    TAdaptador placa = CaboComDns({QStringLiteral("9.9.9.9"), QStringLiteral("149.112.112.112")});
    placa.Nome = QStringLiteral("Escritório");
    // Without DHCP, "automatic" DNS cannot go back to the router by itself, so the apply cases
    // expect the gateway written as DNS1.
    placa.DhcpHabilitado = false;
    placa.IPs = {QStringLiteral("10.1.2.30")};
    placa.Gateway = QStringLiteral("10.1.2.1");
    return placa;
}

class PaginaDns : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FPasta.isValid());
        // Every DNS query of the page goes through the made-up servers; nothing reaches the
        // network.
        ON_CALL(*FSondas, ConsultarDns(_, _, _)).WillByDefault(Invoke(&FServidores, &TServidoresDns::ConsultarDns));
        // A fixed clock makes the time label read 14:07 in every test.
        FRelogio.Relogio->Data = QDateTime(QDate(2026, 3, 2), QTime(14, 7));
        FContexto = std::make_unique<TContexto>(FPasta.filePath(QStringLiteral("talvane.ini")));
        FJanela.Aplicou = true;
        // With the fake window set, the apply buttons record their calls in FJanela.Aplicacoes.
        FContexto->DefinirJanela(FJanela);
        FArea.resize(1000, 900);
        FArea.show();
        // The area must be exposed for real geometry; the mouse test clicks at pixel positions
        // inside the list.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&FArea));
    }

    void TearDown() override
    {
        // The order matters: release held queries, destroy the page, then drain the pool and the
        // posted results. If a query were still held, waitForDone would never return.
        FServidores.SoltarTodos();
        FPagina.reset();
        Concluir();
    }

    void Placas(TListaAdaptadores ALista, const QString& ASelecionada = {})
    {
        FContexto->DefinirAdaptadores(std::move(ALista), ASelecionada);
    }

    /// The page on screen for the selected adapter, as the main window shows it.
    void Abrir()
    {
        // Assigning a new page destroys any earlier one first.
        FPagina = std::make_unique<TPaginaDns>(*FContexto);
        FPagina->Montar(&FArea);
        // AoMostrar starts the first measuring round, as it does when the main window shows the
        // page.
        FPagina->AoMostrar();
    }

    /// Every measurement started so far has finished and its result reached the page.
    static void Concluir()
    {
        // Wait for the pool first, so every result is already posted. sendPostedEvents then
        // delivers those results to the page.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
    }

    /// Runs the event loop until ACondicao holds (false when it never does).
    static bool Ate(const std::function<bool()>& ACondicao)
    {
        // Gives up after 10 s, so a condition that never holds fails the assertion instead of
        // hanging.
        QDeadlineTimer limite(10000);
        while (!ACondicao() && !limite.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Checked once more, so a condition that became true on the last pass still counts.
        return ACondicao();
    }

    template <typename T>
    T* Achar(const char* ANome) const
    {
        // Looks up the control by object name among the page's descendants. EXPECT_NE only records
        // a failure and still returns the pointer.
        T* controle = FPagina->findChild<T*>(QLatin1String(ANome));
        EXPECT_NE(controle, nullptr) << ANome;
        return controle;
    }

    TUIListaDns* Lista() const { return Achar<TUIListaDns>("listaDns"); }
    QString Texto(const char* ANome) const { return Achar<TUIRotulo>(ANome)->Texto(); }
    TUIBotao* Botao(const char* ANome) const { return Achar<TUIBotao>(ANome); }
    std::vector<int> Tempos() const
    {
        std::vector<int> tempos;
        // In Ms, -2 means the row is still measuring and -1 means no answer.
        for (const TUILinhaDns& linha : Lista()->Linhas())
            tempos.push_back(linha.Ms);
        return tempos;
    }
    QStringList Etiquetas(int ALinha) const
    {
        QStringList textos;
        for (const TUIEtiqueta& etiqueta : Lista()->Linhas().at(static_cast<size_t>(ALinha)).Etiquetas)
            textos << etiqueta.Texto;
        return textos;
    }
    /// The rows that carry "Mais rápido".
    std::vector<int> MaisRapidas() const
    {
        std::vector<int> linhas;
        for (int i = 0; i < static_cast<int>(Lista()->Linhas().size()); ++i)
            if (Etiquetas(i).contains(MaisRapido))
                linhas.push_back(i);
        return linhas;
    }

    TSondasInstaladas<NiceMock<TSondasFalsas>> FSondas;
    TRelogioInstalado FRelogio;
    TServidoresDns FServidores;
    QTemporaryDir FPasta;
    std::unique_ptr<TContexto> FContexto;
    TUIPainel FArea;
    std::unique_ptr<TPaginaDns> FPagina;
    TJanelaFalsa FJanela;
};

} // namespace

TEST_F(PaginaDns, LinhasDeUmaPlacaComDnsDoRoteador)
{
    Placas({Cabo()});
    Abrir();
    ASSERT_EQ(Lista()->Linhas().size(), static_cast<size_t>(Linhas));
    const TUILinhaDns& roteador = Lista()->Linhas().front();
    EXPECT_EQ(roteador.Nome, QStringLiteral("Do roteador (automático)"));
    EXPECT_EQ(roteador.IPs, QStringLiteral("192.168.0.1"));
    // Tag order on the router row: "Em uso" first, then the default-DNS tag.
    EXPECT_EQ(Etiquetas(0), (QStringList{EmUso, Padrao}));
    EXPECT_EQ(Lista()->Linhas().at(1).Nome, QStringLiteral("CloudFlare"));
    EXPECT_EQ(Lista()->Linhas().at(1).IPs, QStringLiteral("1.1.1.1 · 1.0.0.1"));
    EXPECT_EQ(Lista()->Linhas().at(6).Etiquetas.size(), 0u) << "Yandex Basic has no tag";

    EXPECT_EQ(Lista()->Selecionada(), 0);
    EXPECT_EQ(Texto("lblSelNome"), QStringLiteral("Do roteador (automático)"));
    EXPECT_EQ(Botao("btnAplicar")->Caption(), QStringLiteral("Aplicar DNS automático"));
    // Apply stays off while the selected row is the DNS already in use.
    EXPECT_FALSE(Botao("btnAplicar")->isEnabled()) << "it is the DNS in use";
    EXPECT_FALSE(Botao("btnAuto")->isEnabled());
    EXPECT_EQ(Texto("lblRodape"), QStringLiteral("Só muda depois de clicar em Aplicar. Vale para a placa Cabo."));
    // The card follows the list's height, two pixels taller.
    EXPECT_EQ(Achar<TUICard>("cardLista")->height(), Lista()->height() + 2);
}

TEST_F(PaginaDns, LinhasDeUmaPlacaComDnsFixoAMao)
{
    Placas({CaboComDns({QStringLiteral("1.1.1.1"), QStringLiteral("1.0.0.1")})});
    Abrir();
    // The router row always shows and measures the gateway, even when the adapter uses a hand-set
    // DNS.
    EXPECT_EQ(Lista()->Linhas().front().IPs, QStringLiteral("192.168.0.1")) << "the router is measured";
    EXPECT_EQ(Etiquetas(0), QStringList{Padrao});
    EXPECT_EQ(Etiquetas(1), (QStringList{EmUso, QStringLiteral("Privacidade")}));
    // The selection starts on the row that is in use.
    EXPECT_EQ(Lista()->Selecionada(), 1);
    EXPECT_EQ(Texto("lblSelNome"), QStringLiteral("CloudFlare"));
    EXPECT_EQ(Texto("lblSelDesc"), QStringLiteral("Oferece navegação rápida e privacidade robusta, mas não possui "
                                                  "recursos de bloqueio de anúncios."));
    EXPECT_EQ(Botao("btnAplicar")->Caption(), QStringLiteral("Aplicar CloudFlare"));
    EXPECT_FALSE(Botao("btnAplicar")->isEnabled());
    EXPECT_TRUE(Botao("btnAuto")->isEnabled());
    EXPECT_EQ(Texto("lblRodape"),
              QStringLiteral("Só muda depois de clicar em Aplicar. Vale para a placa Cabo (DNS atual: CloudFlare)."));
}

TEST_F(PaginaDns, SemPlacaORoteadorNaoTemRespostaENadaSeAplica)
{
    Abrir();
    EXPECT_EQ(Lista()->Linhas().front().IPs, QString());
    EXPECT_EQ(Lista()->Linhas().front().Ms, -1) << "no address: no answer, at once";
    for (int i = 0; i < Linhas; ++i)
        EXPECT_FALSE(Etiquetas(i).contains(EmUso)) << i;
    EXPECT_FALSE(Botao("btnAplicar")->isEnabled());
    EXPECT_FALSE(Botao("btnAuto")->isEnabled());
    EXPECT_EQ(Texto("lblRodape"), QStringLiteral("Nenhuma placa de rede ativa foi encontrada."));
    // Selecting a provider row does not enable apply when there is no adapter; the clicks below
    // must record nothing.
    Lista()->DefinirSelecionada(3);
    EXPECT_FALSE(Botao("btnAplicar")->isEnabled());
    Botao("btnAplicar")->Clicar();
    Botao("btnAuto")->Clicar();
    Concluir();
    EXPECT_TRUE(FJanela.Aplicacoes.empty());
    EXPECT_EQ(FServidores.Consultas(QString()), 0);
}

TEST_F(PaginaDns, MedeTodosDeUmaVezEMarcaOMaisRapido)
{
    Placas({Cabo()});
    FServidores.Tempo(QStringLiteral("192.168.0.1"), 12);
    FServidores.Tempo(QStringLiteral("9.9.9.9"), 7);
    FServidores.Tempo(QStringLiteral("77.88.8.8"), -1);
    Abrir();
    Concluir();
    // Worked example: the router gets 12, row 4 (catalogue entry 3) gets 7, row 6 never answers
    // and the others default to 20. The lowest answer, 7, wins, and -1 never competes.
    const std::vector<int> esperados{12, 20, 20, 20, 7, 20, -1, 20, 20, 20};
    EXPECT_EQ(Tempos(), esperados);
    EXPECT_EQ(MaisRapidas(), std::vector<int>{4});
    EXPECT_EQ(Etiquetas(4), (QStringList{MaisRapido, QStringLiteral("Bloqueia sites perigosos")}));
    EXPECT_EQ(Texto("lblMedido"), QStringLiteral("medido às 14:07"));
    EXPECT_TRUE(Botao("btnMedir")->isEnabled());
    // Each server twice (the better of two queries), and only when shown.
    EXPECT_EQ(FServidores.Consultas(QStringLiteral("9.9.9.9")), 2);

    // A second show after a finished round starts no new queries.
    FPagina->AoMostrar();
    Concluir();
    EXPECT_EQ(FServidores.Consultas(QStringLiteral("9.9.9.9")), 2) << "showing again does not measure again";
}

TEST_F(PaginaDns, RespostasForaDeOrdemCadaUmaEmSuaLinha)
{
    Placas({Cabo()});
    FServidores.Segurar();
    Abrir();
    // Every query is held, so each row is -2 and the round counts as running.
    EXPECT_EQ(Tempos(), std::vector<int>(Linhas, -2));
    EXPECT_EQ(Texto("lblMedido"), Medindo);
    EXPECT_FALSE(Botao("btnMedir")->isEnabled());

    const TDnsList& catalogo = FContexto->ListaDns;
    std::vector<int> esperados(Linhas, -2);
    // Last row first; each answer lands on its own row while the others still measure.
    for (int i = Linhas - 1; i >= 1; --i)
    {
        // Row i gets 10 + i ms: row 9 gets 19, down to row 1 with 11.
        FServidores.Tempo(catalogo.List()[static_cast<size_t>(i - 1)].Ip1, 10 + i);
        FServidores.Soltar(catalogo.List()[static_cast<size_t>(i - 1)].Ip1);
        esperados[static_cast<size_t>(i)] = 10 + i;
        // Each row must update while its neighbours are still held, so results are applied one by
        // one and not at the end of the round.
        ASSERT_TRUE(Ate([&] { return Tempos() == esperados; })) << "row " << i;
        EXPECT_EQ(Texto("lblMedido"), Medindo);
        EXPECT_FALSE(Botao("btnMedir")->isEnabled());
        EXPECT_TRUE(MaisRapidas().empty()) << "the fastest is known only at the end";
    }
    // The router answers last with 40. The minimum is 11 on row 1, so the fastest tag appears
    // there only after the round ends.
    FServidores.Tempo(QStringLiteral("192.168.0.1"), 40);
    FServidores.Soltar(QStringLiteral("192.168.0.1"));
    ASSERT_TRUE(Ate([&] { return Botao("btnMedir")->isEnabled(); }));
    EXPECT_EQ(Tempos(), (std::vector<int>{40, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
    EXPECT_EQ(MaisRapidas(), std::vector<int>{1});
    EXPECT_EQ(Texto("lblMedido"), QStringLiteral("medido às 14:07"));
}

TEST_F(PaginaDns, RespostasDeAntesDaTrocaDePlacaSaoDescartadas)
{
    Placas({Cabo(), WiFi()}, QStringLiteral("Cabo"));
    FServidores.Segurar();
    Abrir();
    // These times are set after the queries are already held; they still apply because each is
    // read only on release.
    FServidores.Tempo(QStringLiteral("192.168.0.1"), 1);
    FServidores.Tempo(QStringLiteral("10.0.0.1"), 30);
    FServidores.Tempo(QStringLiteral("1.1.1.1"), 50);

    FContexto->Selecionar(QStringLiteral("Wi-Fi"));
    // The adapter changes while the first round is still held. The rows go back to -2 and the
    // router row shows the new router.
    FPagina->AoMudarAdaptador();
    EXPECT_EQ(Lista()->Linhas().front().IPs, QStringLiteral("10.0.0.1"));
    EXPECT_EQ(Tempos(), std::vector<int>(Linhas, -2));

    // The first round's answers all come (the former router and every catalogue server,
    // which the second round asks too), and the second round waits for its router still.
    FServidores.Soltar(QStringLiteral("192.168.0.1"));
    for (const TDns& provedor : FContexto->ListaDns.List())
        FServidores.Soltar(provedor.Ip1);
    // Worked example: catalogue entry 0 answers 50 and the rest answer 20 for the second round
    // too. Row 0 stays -2 because the old router's 1 ms belongs to the first round and is dropped.
    const std::vector<int> soFaltaORoteador{-2, 50, 20, 20, 20, 20, 20, 20, 20, 20};
    ASSERT_TRUE(Ate([&] {
        // One busy pool thread means the first round has ended and only the second round's held
        // router query is left.
        return QThreadPool::globalInstance()->activeThreadCount() == 1 && Tempos() == soFaltaORoteador;
    })) << "the first round ends, the second has its catalogue answers";
    // Delivers any result posted after the last loop pass, so the checks below see every answer.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Tempos(), soFaltaORoteador);
    EXPECT_EQ(Texto("lblMedido"), Medindo) << "the first round's answers do not count for the second";
    EXPECT_FALSE(Botao("btnMedir")->isEnabled());
    EXPECT_TRUE(MaisRapidas().empty());

    FServidores.Soltar(QStringLiteral("10.0.0.1"));
    Concluir();
    EXPECT_EQ(Tempos(), (std::vector<int>{30, 50, 20, 20, 20, 20, 20, 20, 20, 20}));
    // Worked example: the router answers 30 and row 1 answers 50. Rows 2 to 9 tie at 20, and the
    // lowest row index wins.
    EXPECT_EQ(MaisRapidas(), std::vector<int>{2}) << "20 ms, the first of the tie";
    EXPECT_EQ(Etiquetas(0), (QStringList{EmUso, Padrao}));
    EXPECT_EQ(Texto("lblRodape"), QStringLiteral("Só muda depois de clicar em Aplicar. Vale para a placa Wi-Fi."));
}

TEST_F(PaginaDns, PlacaTrocadaComAPaginaEscondidaMedeSoAoMostrar)
{
    Placas({Cabo(), WiFi()}, QStringLiteral("Cabo"));
    Abrir();
    Concluir();
    // Hidden before the switch, so AoMudarAdaptador must only clear the rows and not start a
    // round.
    FPagina->hide();
    FContexto->Selecionar(QStringLiteral("Wi-Fi"));
    FPagina->AoMudarAdaptador();
    Concluir();
    EXPECT_EQ(FServidores.Consultas(QStringLiteral("10.0.0.1")), 0);
    EXPECT_EQ(Tempos(), std::vector<int>(Linhas, -2));

    FPagina->show();
    FPagina->AoMostrar();
    Concluir();
    // Showing the page starts the round for the new router: two queries, with the default 20 ms.
    EXPECT_EQ(FServidores.Consultas(QStringLiteral("10.0.0.1")), 2);
    EXPECT_EQ(Tempos().front(), 20);
}

TEST_F(PaginaDns, EmpateFicaComALinhaDeCimaENenhumaRespostaNaoMarcaNada)
{
    Placas({Cabo()});
    Abrir();
    Concluir();
    // All ten rows tie at 20, so row 0 gets the tag. Its order is "Em uso", then "Mais rápido",
    // then the default-DNS tag.
    EXPECT_EQ(MaisRapidas(), std::vector<int>{0}) << "every server in 20 ms: the first row";
    EXPECT_EQ(Etiquetas(0), (QStringList{EmUso, MaisRapido, Padrao}));

    // Every server goes silent for the next round, started by hand with btnMedir.
    FServidores.Tempo(QStringLiteral("192.168.0.1"), -1);
    for (const TDns& provedor : FContexto->ListaDns.List())
        FServidores.Tempo(provedor.Ip1, -1);
    Botao("btnMedir")->Clicar();
    Concluir();
    EXPECT_EQ(Tempos(), std::vector<int>(Linhas, -1));
    EXPECT_TRUE(MaisRapidas().empty());
    // With no answer anywhere, the previous "Mais rápido" tag is removed and none is set.
    EXPECT_EQ(Etiquetas(0), (QStringList{EmUso, Padrao}));
    EXPECT_EQ(Texto("lblMedido"), QStringLiteral("medido às 14:07"));
}

TEST_F(PaginaDns, MaisRapidoVemDepoisDeEmUsoEMudaDeLinhaSemRepetir)
{
    // The hand-set pair matches catalogue row 2, so that row carries "Em uso".
    Placas({CaboComDns({QStringLiteral("8.8.8.8"), QStringLiteral("8.8.4.4")})});
    FServidores.Tempo(QStringLiteral("8.8.8.8"), 5);
    Abrir();
    Concluir();
    EXPECT_EQ(Etiquetas(2), (QStringList{EmUso, MaisRapido, QStringLiteral("Suporta IPv6")}));
    const std::vector<TUIEtiqueta>& etiquetas = Lista()->Linhas().at(2).Etiquetas;
    // Each tag keeps its own style: success for "Em uso", accent for "Mais rápido", neutral for
    // feature tags.
    EXPECT_EQ(etiquetas.at(0).Estilo, eeSucesso);
    EXPECT_EQ(etiquetas.at(1).Estilo, eeAcento);
    EXPECT_EQ(etiquetas.at(2).Estilo, eeNeutra);

    // Next round: row 2 slows to 25 ms and row 3 answers in 3 ms, so the tag must move and not
    // appear on both rows.
    FServidores.Tempo(QStringLiteral("8.8.8.8"), 25);
    FServidores.Tempo(QStringLiteral("208.67.222.222"), 3);
    Botao("btnMedir")->Clicar();
    Concluir();
    EXPECT_EQ(Etiquetas(2), (QStringList{EmUso, QStringLiteral("Suporta IPv6")}));
    EXPECT_EQ(Etiquetas(3), (QStringList{MaisRapido, QStringLiteral("Filtro de conteúdo")}));
    EXPECT_EQ(MaisRapidas(), std::vector<int>{3});
}

TEST_F(PaginaDns, TeclasEMouseMudamOCartaoEOBotao)
{
    Placas({Cabo()});
    Abrir();
    Concluir();
    TUIListaDns* lista = Lista();
    // Row 4's top edge is at y = 30 + 4 × 50 = 230, so y = 250 is 20 pixels inside that row.
    QTest::mouseClick(lista, Qt::LeftButton, {}, QPoint(200, 30 + 4 * 50 + 20));
    EXPECT_EQ(lista->Selecionada(), 4);
    EXPECT_EQ(Texto("lblSelNome"), QStringLiteral("QUAD9"));
    EXPECT_EQ(Botao("btnAplicar")->Caption(), QStringLiteral("Aplicar QUAD9"));
    EXPECT_TRUE(Botao("btnAplicar")->isEnabled());
    EXPECT_EQ(Botao("btnAplicar")->width(), Botao("btnAplicar")->LarguraIdeal()) << "fitted to its caption";

    // Down moves from row 4 to row 5; the two Up presses below land on row 3.
    QTest::keyClick(lista, Qt::Key_Down);
    EXPECT_EQ(Texto("lblSelNome"), QStringLiteral("DNS.Watch"));
    QTest::keyClick(lista, Qt::Key_Up);
    QTest::keyClick(lista, Qt::Key_Up);
    EXPECT_EQ(Texto("lblSelNome"), QStringLiteral("OpenDNS"));
    EXPECT_EQ(Botao("btnAplicar")->Caption(), QStringLiteral("Aplicar OpenDNS"));

    // The selection stays across a rebuild for another adapter.
    FPagina->AoMudarAdaptador();
    // The rebuild keeps row 3, by index, on the same list widget.
    EXPECT_EQ(lista->Selecionada(), 3);
    EXPECT_EQ(Texto("lblSelNome"), QStringLiteral("OpenDNS"));
}

TEST_F(PaginaDns, AplicarMudaSoODnsPeloAssistente)
{
    // Each case names the adapter, the button clicked, the row selected before the click, and the
    // DNS expected in the applied configuration.
    const struct
    {
        const char* Caso;
        TAdaptador Placa;
        const char* Botao;
        int Linha;
        bool Automatico;
        const char* Dns1;
        const char* Dns2;
    } casos[] = {
        {"provider on DHCP", Cabo(), "btnAplicar", 8, false, "77.88.8.7", "77.88.8.3"},
        {"automatic on DHCP", CaboComDns({QStringLiteral("1.1.1.1")}), "btnAuto", 1, true, "", ""},
        {"automatic on a fixed address: the router", Escritorio(), "btnAuto", 4, false, "10.1.2.1", ""},
        {"automatic row selected on a fixed address", Escritorio(), "btnAplicar", 0, false, "10.1.2.1", ""},
    };
    for (const auto& caso : casos)
    {
        // Only this case's call counts; earlier cases would add to the list.
        FJanela.Aplicacoes.clear();
        Placas({caso.Placa});
        Abrir();
        // The row matters only for btnAplicar. Case three selects row 4 to show that btnAuto
        // ignores the selection.
        Lista()->DefinirSelecionada(caso.Linha);
        Botao(caso.Botao)->Clicar();
        ASSERT_EQ(FJanela.Aplicacoes.size(), 1u) << caso.Caso;
        const TJanelaFalsa::TAplicacao& chamada = FJanela.Aplicacoes.front();
        EXPECT_TRUE(chamada.ApenasDns) << caso.Caso;
        EXPECT_TRUE(chamada.NomePerfil.isEmpty()) << caso.Caso;
        // Only the DNS may change: the applied address must match the adapter's current one.
        EXPECT_TRUE(chamada.Config.MesmoEndereco(caso.Placa.Config())) << caso.Caso;
        EXPECT_EQ(chamada.Config.DnsAutomatico, caso.Automatico) << caso.Caso;
        EXPECT_EQ(chamada.Config.Dns1, QString::fromUtf8(caso.Dns1)) << caso.Caso;
        EXPECT_EQ(chamada.Config.Dns2, QString::fromUtf8(caso.Dns2)) << caso.Caso;
        // The same cleanup as TearDown, so the next case starts with no page and no round in
        // flight.
        FServidores.SoltarTodos();
        FPagina.reset();
        Concluir();
    }
}
