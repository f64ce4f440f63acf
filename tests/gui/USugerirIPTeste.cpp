/*
 * Drives the free-address finder window TFSugerirIP against a scripted fake of the network probes,
 * so nothing is sent. TSondasInstaladas installs a NiceMock TSondasFalsas whose ObterMACs is
 * routed to TRoteiroVizinhos::Executar, which runs on the finder's worker. The test thread queues
 * answers with Responder and ends a batch with Terminar. The window's map, table, progress bar and
 * labels are then read back through the fixture's helpers, which all search FJanela, so Abrir must
 * come first. TearDown destroys the window, releases any waiting batch and waits for the finder's
 * thread pool.
 */
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QRegularExpression>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include "dialogs/USugerirIP.h"
#include "kit/uUIKit.h"
#include "uImpressaoQt.h"
#include "uPercursoAcessivel.h"
#include "uSondasFalsas.h"

using ::testing::_;
using ::testing::Invoke;
using ::testing::NiceMock;

// The free-address finder's window against scripted neighbour answers: nothing is sent.

namespace
{

const QString MacA = QStringLiteral("02:00:00:00:00:0A");
const QString MacB = QStringLiteral("02:00:00:00:00:0B");
// This adapter's own MAC, expected in the table row for this computer.
const QString MacEste = QStringLiteral("02:00:00:00:00:25");

/// @brief The neighbour answers of the sweeps, given by the test one at a time. Each batch
/// lookup runs on the finder's worker and hands over the queued answers until the test ends
/// it (what was not answered then is free) or the sweep is cancelled.
class TRoteiroVizinhos
{
public:
    // Queues one answer; an empty MAC means no reply, which the finder shows as free (Ip(3)
    // becomes tcLivre), except for the router, which stays tcGateway.
    void Responder(const QString& AIP, const QString& AMAC = {})
    {
        std::lock_guard trava(FTrava);
        FFila.emplace_back(AIP, AMAC);
        FCondicao.notify_all();
    }

    /// Ends the running batch, or the next one to start.
    void Terminar()
    {
        // The flag stays set until a batch consumes it; notifying wakes Executar at once instead
        // of at its next 2 ms poll.
        std::lock_guard trava(FTrava);
        FTerminar = true;
        FCondicao.notify_all();
    }

    // Abrir waits for this to be positive, and the re-sweep test waits for it to reach 2.
    int Lotes() const
    {
        std::lock_guard trava(FTrava);
        return FLotes;
    }

    // A copy of the address list of the most recent batch, taken under the lock.
    QStringList UltimoPedido() const
    {
        std::lock_guard trava(FTrava);
        return FPedido;
    }

    /// The last batch ended because its sweep was cancelled.
    bool ViuCancelado() const
    {
        std::lock_guard trava(FTrava);
        return FViuCancelado;
    }

    /// The fake's ObterMACs.
    void Executar(const QStringList& AIPs, const std::function<void(const QString&, const QString&)>& AoResponder,
                  const std::function<bool()>& ACancelado)
    {
        // The lock guards all shared state and is released only around each callback, so Responder
        // from the test thread is not held up while the finder handles an answer.
        std::unique_lock trava(FTrava);
        ++FLotes;
        FPedido = AIPs;
        // Reset per batch, so ViuCancelado speaks only of the latest batch.
        FViuCancelado = false;
        for (;;)
        {
            // Wakes on an answer or on Terminar, and otherwise every 2 ms, so a cancellation,
            // which sends no notification here, is still noticed.
            FCondicao.wait_for(trava, std::chrono::milliseconds(2), [&] { return !FFila.empty() || FTerminar; });
            // Answers are handed over even after a cancellation: the finder must drop them.
            while (!FFila.empty())
            {
                const auto [ip, mac] = FFila.front();
                FFila.pop_front();
                trava.unlock();
                AoResponder(ip, mac);
                trava.lock();
            }
            // Checked after draining the queue and before the end flag, so a cancelled batch
            // returns and leaves any pending Terminar for the next batch.
            if (ACancelado())
            {
                FViuCancelado = true;
                return;
            }
            if (FTerminar)
            {
                // Cleared so one Terminar ends only one batch.
                FTerminar = false;
                return;
            }
        }
    }

private:
    // mutable so the const getters can lock it.
    mutable std::mutex FTrava;
    std::condition_variable FCondicao;
    // Pairs of address and MAC in the order the test queued them.
    std::deque<std::pair<QString, QString>> FFila;
    bool FTerminar = false;
    int FLotes = 0;
    QStringList FPedido;
    bool FViuCancelado = false;
};

// A connected adapter named Ethernet with one address and this computer's MAC; the window title
// and this computer's table row come from it.
TAdaptador Placa(const QString& AIP, int APrefixo, const QString& AGateway)
{
    TAdaptador placa;
    placa.Nome = QStringLiteral("Ethernet");
    placa.IPs = {AIP};
    placa.Prefixo = APrefixo;
    placa.Gateway = AGateway;
    placa.MAC = MacEste;
    placa.Conectado = true;
    return placa;
}

// The map cell index equals the last byte of the address, so the tests index Mapa with the same
// number they pass here.
QString Ip(int AFinal)
{
    return QStringLiteral("192.168.0.%1").arg(AFinal);
}

class SugerirIP : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every batch lookup goes to FRoteiro, so the test decides when each address answers.
        ON_CALL(*FSondas, ObterMACs(_, _, _))
            .WillByDefault(Invoke(&FRoteiro, &TRoteiroVizinhos::Executar));
        ON_CALL(*FSondas, Resolver(_, _)).WillByDefault(Invoke([](const QString& AHost, TFamiliaIP) {
            return Endereco(AHost, false);
        }));
        ON_CALL(*FSondas, NomeDoEndereco(_)).WillByDefault(Invoke([](const TEnderecoIP& AEndereco) {
            // Only .1 has a name, which the router's row shows as "gateway.lan · roteador".
            return AEndereco.Texto == Ip(1) ? QStringLiteral("gateway.lan") : QString();
        }));
    }

    void TearDown() override
    {
        // The window goes first, then Terminar ends any batch still waiting, then the pool wait
        // lets the worker finish before FRoteiro and FSondas, destroyed after TearDown, go away.
        FJanela.reset();
        FRoteiro.Terminar();
        // Found by object name; if no pool exists there is no worker to wait for.
        if (auto* pool = qApp->findChild<QThreadPool*>(QStringLiteral("poolDoLocalizador")))
            pool->waitForDone();
        QCoreApplication::processEvents();
    }

    /// The window for 192.168.0.37/24 (or the given adapter), on screen, sweeping.
    TFSugerirIP* Abrir(const TAdaptador& APlaca = Placa(QStringLiteral("192.168.0.37"), 24, Ip(1)))
    {
        FJanela = std::make_unique<TFSugerirIP>(APlaca);
        FJanela->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(FJanela.get()));
        // Waits until the worker has started its first batch, so UltimoPedido is filled when the
        // tests read it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return FRoteiro.Lotes() > 0; }));
        return FJanela.get();
    }

    template <typename T>
    T* Achar(const char* ANome) const
    {
        // A missing control is reported by name and null is returned.
        T* controle = FJanela->findChild<T*>(QLatin1String(ANome));
        EXPECT_NE(controle, nullptr) << ANome;
        return controle;
    }

    TUIMapaSubrede* Mapa() const { return Achar<TUIMapaSubrede>("mapaSubrede"); }
    TUITabela* Tabela() const { return Achar<TUITabela>("tabelaAparelhos"); }
    TUIBarraProgresso* Barra() const { return Achar<TUIBarraProgresso>("barraVarredura"); }
    QString Status() const { return Achar<TUIRotulo>("rotuloStatus")->Texto(); }
    QString Sugerido() const { return Achar<TUIRotulo>("rotuloSugerido")->Texto(); }
    QString Dica() const { return Achar<TUIRotulo>("rotuloDica")->Texto(); }
    TUIBotao* Usar() const { return Achar<TUIBotao>("botaoUsar"); }
    TUIBotao* Varrer() const { return Achar<TUIBotao>("botaoVarrer"); }

    /// Runs the queue until AReportados probes have reported.
    bool EsperarRelatos(int AReportados) const
    {
        // The bar's position counts reported probes; qWaitFor runs the event loop so queued
        // reports get delivered.
        return QTest::qWaitFor([&] { return Barra()->Posicao() >= AReportados; });
    }

    /// Ends the sweep (every address not answered is free) and waits for its last report.
    bool Concluir() const
    {
        // After Terminar every unanswered address counts as free; the rescan button is enabled
        // again once the sweep has finished, and that is the signal waited for.
        FRoteiro.Terminar();
        return QTest::qWaitFor([&] { return Varrer()->isEnabled(); });
    }

    void ClicarCelula(int AIndice) const
    {
        QTest::mouseClick(Mapa(), Qt::LeftButton, {}, Mapa()->RetanguloCelula(AIndice).center());
    }

    QStringList Linha(int ALinha) const
    {
        const TUITabelaLinha* linha = Tabela()->Linha(ALinha);
        // An empty list for a missing row, so the comparison fails instead of dereferencing null.
        return linha ? linha->Celulas : QStringList();
    }

    // Each row's Tag holds the last byte of its address, which lets the tests check the row order.
    QList<qint64> Tags() const
    {
        QList<qint64> tags;
        for (int i = 0; i < Tabela()->Count(); ++i)
            tags << Tabela()->Linha(i)->Tag;
        return tags;
    }

    // mutable so the const Concluir can call Terminar.
    mutable TRoteiroVizinhos FRoteiro;
    // Installs the fake probes for the fixture's lifetime; NiceMock keeps calls with no
    // expectation quiet.
    TSondasInstaladas<NiceMock<TSondasFalsas>> FSondas;
    std::unique_ptr<TFSugerirIP> FJanela;
};

} // namespace

// A null adapter, a 169.254 address without a gateway and an empty adapter: Escolher returns empty
// with no window and no batch.
TEST_F(SugerirIP, SemPlacaOuSemIPNadaAparece)
{
    const TAdaptador semIP = Placa(QStringLiteral("169.254.3.4"), 16, QString());
    const TAdaptador vazia;
    for (const TAdaptador* placa : {static_cast<const TAdaptador*>(nullptr), &semIP, &vazia})
        EXPECT_TRUE(TFSugerirIP::Escolher(nullptr, placa).isEmpty());
    EXPECT_EQ(FRoteiro.Lotes(), 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(SugerirIP, InicioDaVarreduraDaRede24)
{
    TFSugerirIP* janela = Abrir();

    EXPECT_EQ(janela->windowTitle(), "Sugerir IP livre — Ethernet");
    EXPECT_EQ(Achar<TUIRotulo>("rotuloRede")->Texto(), "Rede 192.168.0.0/24");
    // The same count as at the end: the addresses of the range, this computer included.
    EXPECT_EQ(Status(), "Procurando aparelhos em 254 endereços…");
    const QStringList pedido = FRoteiro.UltimoPedido();
    // A /24 has 254 host addresses, .1 to .254; leaving out this computer's .37 gives 253 probes.
    EXPECT_EQ(pedido.size(), 253);
    EXPECT_EQ(pedido.front(), Ip(1));
    EXPECT_EQ(pedido.back(), Ip(254));
    EXPECT_FALSE(pedido.contains(Ip(37)));
    EXPECT_EQ(Mapa()->Tipo(0), tcFora);
    EXPECT_EQ(Mapa()->Tipo(255), tcFora);
    EXPECT_EQ(Mapa()->Tipo(1), tcGateway);
    EXPECT_EQ(Mapa()->Tipo(37), tcEste);
    EXPECT_EQ(Mapa()->Tipo(2), tcPendente);
    // The bar's maximum is the probe count, 253, not the 254 of the status text.
    EXPECT_EQ(Barra()->Maximo(), 253);
    EXPECT_EQ(Barra()->Posicao(), 0);
    ASSERT_EQ(Tabela()->Count(), 1);
    // This computer's row is present before any answer arrives.
    EXPECT_EQ(Linha(0), (QStringList{Ip(37), MacEste, QStringLiteral("este computador")}));
    EXPECT_TRUE(Tabela()->Linha(0)->Negrito);
    EXPECT_EQ(Tabela()->Linha(0)->Cor, TCor(CorEsteComputador));
    EXPECT_EQ(Sugerido(), "…");
    EXPECT_EQ(Dica(), "Procurando um endereço livre…");
    EXPECT_FALSE(Usar()->isEnabled());
    EXPECT_FALSE(Varrer()->isEnabled());
}

TEST_F(SugerirIP, RelatosForaDeOrdemViramCelulasELinhasEmOrdemDeEndereco)
{
    Abrir();
    FRoteiro.Responder(Ip(200), MacA);
    FRoteiro.Responder(Ip(3));
    FRoteiro.Responder(Ip(1), MacB);
    FRoteiro.Responder(Ip(10), MacA);
    ASSERT_TRUE(EsperarRelatos(4));

    EXPECT_EQ(Barra()->Posicao(), 4);
    EXPECT_EQ(Mapa()->Tipo(200), tcUsado);
    EXPECT_EQ(Mapa()->Tipo(10), tcUsado);
    EXPECT_EQ(Mapa()->Tipo(3), tcLivre);
    EXPECT_EQ(Mapa()->Tipo(1), tcGateway);
    EXPECT_EQ(Mapa()->Tipo(4), tcPendente);
    // Answers arrive as 200, 3, 1, 10, yet rows are in address order; .3 gave no MAC, so it has no
    // row, and .37 is this computer.
    EXPECT_EQ(Tags(), (QList<qint64>{1, 10, 37, 200}));
    EXPECT_EQ(Linha(0), (QStringList{Ip(1), MacB, QStringLiteral("gateway.lan · roteador")}));
    EXPECT_EQ(Linha(3), (QStringList{Ip(200), MacA, QString()}));
    EXPECT_FALSE(Varrer()->isEnabled());

    ASSERT_TRUE(Concluir());
    static const QRegularExpression concluida(
        QStringLiteral("^Varredura concluída: 254 endereços em [1-9][0-9]* s · 4 em uso · 250 livres$"));
    EXPECT_TRUE(concluida.match(Status()).hasMatch()) << Status().toStdString();
    // Ending the sweep reports every unanswered address, so the bar reaches its maximum of 253.
    EXPECT_EQ(Barra()->Posicao(), 253);
    EXPECT_EQ(Mapa()->Tipo(254), tcLivre);
    // .200 is in use here and .201 is chosen; with .200 free, as in a later test, .200 itself is
    // chosen.
    EXPECT_EQ(Mapa()->Tipo(201), tcSelecionado);
    EXPECT_EQ(Sugerido(), Ip(201));
    EXPECT_EQ(FJanela->IPEscolhido(), Ip(201));
    EXPECT_EQ(Dica(), "Livre: nenhum aparelho respondeu neste endereço. Clique em outra célula branca do mapa para trocar.");
    EXPECT_TRUE(Usar()->isEnabled());
    EXPECT_TRUE(Varrer()->isEnabled());
}

// A router that answers without a MAC keeps its router cell and gets no row; the only row is this
// computer's.
TEST_F(SugerirIP, RoteadorQueNaoRespondeContinuaRoteador)
{
    Abrir();
    FRoteiro.Responder(Ip(1));
    ASSERT_TRUE(Concluir());
    EXPECT_EQ(Mapa()->Tipo(1), tcGateway);
    EXPECT_EQ(Tabela()->Count(), 1);
}

TEST_F(SugerirIP, SemEnderecoLivreAvisaEDesabilitaUsar)
{
    // The /30 around .5 spans .4 to .7 with hosts .5 and .6; .5 is this computer, so only .6 is
    // probed.
    Abrir(Placa(QStringLiteral("192.168.0.5"), 30, QString()));
    EXPECT_EQ(FRoteiro.UltimoPedido(), QStringList{Ip(6)});
    FRoteiro.Responder(Ip(6), MacA);
    // The single answer completes the sweep without Terminar.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Varrer()->isEnabled(); }));

    EXPECT_EQ(Sugerido(), "—");
    EXPECT_EQ(Dica(), "Nenhum endereço livre foi encontrado nesta rede.");
    EXPECT_FALSE(Usar()->isEnabled());
    EXPECT_TRUE(FJanela->IPEscolhido().isEmpty());
    // The 2 in use are .6 and this computer, with no address left free.
    EXPECT_TRUE(Status().endsWith(QStringLiteral("· 2 em uso · 0 livres"))) << Status().toStdString();
}

TEST_F(SugerirIP, Prefixo26VarreSoASubredeMenor)
{
    // .70/26 lies in .64 to .127, with hosts .65 to .126, which makes 62; leaving out .70 gives 61
    // probes, with the gateway .65 first.
    Abrir(Placa(QStringLiteral("192.168.0.70"), 26, QStringLiteral("192.168.0.65")));

    EXPECT_EQ(Achar<TUIRotulo>("rotuloRede")->Texto(), "Rede 192.168.0.64/26");
    EXPECT_EQ(Status(), "Procurando aparelhos em 62 endereços…");
    const QStringList pedido = FRoteiro.UltimoPedido();
    EXPECT_EQ(pedido.size(), 61);
    EXPECT_EQ(pedido.front(), Ip(65));
    EXPECT_EQ(pedido.back(), Ip(126));
    // The network .64, the broadcast .127 and everything outside the block are out of range.
    for (int indice : {0, 64, 127, 200, 255})
        EXPECT_EQ(Mapa()->Tipo(indice), tcFora) << indice;

    ASSERT_TRUE(Concluir());
    EXPECT_TRUE(Status().startsWith(QStringLiteral("Varredura concluída: 62 endereços em "))) << Status().toStdString();
    // Neither preferred part lies in the range: the first free address is suggested.
    EXPECT_EQ(Sugerido(), Ip(66));
}

TEST_F(SugerirIP, CliqueSoEscolheCelulaLivre)
{
    Abrir();
    FRoteiro.Responder(Ip(10), MacA);
    ASSERT_TRUE(Concluir());
    ASSERT_EQ(Sugerido(), Ip(200));

    // A used address, the router, this computer and both out-of-range ends: none replaces the pick
    // of .200.
    for (int indice : {10, 1, 37, 0, 255})
    {
        ClicarCelula(indice);
        EXPECT_EQ(Mapa()->Escolhido(), 200) << indice;
        EXPECT_EQ(FJanela->IPEscolhido(), Ip(200)) << indice;
    }
    // A free cell replaces the pick, and .200 goes back to plain free.
    ClicarCelula(42);
    EXPECT_EQ(Mapa()->Escolhido(), 42);
    EXPECT_EQ(Mapa()->Tipo(200), tcLivre);
    EXPECT_EQ(Mapa()->Tipo(42), tcSelecionado);
    EXPECT_EQ(Sugerido(), Ip(42));
    EXPECT_EQ(FJanela->IPEscolhido(), Ip(42));
    EXPECT_TRUE(Usar()->isEnabled());
}

TEST_F(SugerirIP, CelulaLivreEscolhidaDuranteAVarreduraJaPodeSerUsada)
{
    Abrir();
    FRoteiro.Responder(Ip(12));
    ASSERT_TRUE(EsperarRelatos(1));
    // Only addresses already reported free can be picked.
    ClicarCelula(13); // still pending: nothing happens
    EXPECT_FALSE(Usar()->isEnabled());
    ClicarCelula(12);
    EXPECT_TRUE(Usar()->isEnabled());
    EXPECT_EQ(Sugerido(), Ip(12));
    EXPECT_FALSE(Varrer()->isEnabled());

    // At the end the suggestion replaces the pick.
    ASSERT_TRUE(Concluir());
    EXPECT_EQ(Sugerido(), Ip(200));
    // The earlier pick at .12 goes back to plain free.
    EXPECT_EQ(Mapa()->Tipo(12), tcLivre);
}

TEST_F(SugerirIP, VarrerNovamenteComecaDoZero)
{
    Abrir();
    FRoteiro.Responder(Ip(10), MacA);
    ASSERT_TRUE(Concluir());
    ClicarCelula(60);
    ASSERT_EQ(FRoteiro.Lotes(), 1);

    Varrer()->Clicar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return FRoteiro.Lotes() == 2; }));
    // Only this computer's row is left after the reset.
    EXPECT_EQ(Tabela()->Count(), 1);
    EXPECT_EQ(Mapa()->Tipo(10), tcPendente);
    EXPECT_EQ(Mapa()->Tipo(60), tcPendente);
    EXPECT_EQ(Mapa()->Escolhido(), -1);
    EXPECT_EQ(Barra()->Posicao(), 0);
    EXPECT_EQ(Sugerido(), "…");
    EXPECT_TRUE(FJanela->IPEscolhido().isEmpty());
    EXPECT_FALSE(Usar()->isEnabled());
    EXPECT_FALSE(Varrer()->isEnabled());

    FRoteiro.Responder(Ip(20), MacB);
    ASSERT_TRUE(Concluir());
    EXPECT_EQ(Tags(), (QList<qint64>{20, 37}));
    EXPECT_EQ(Mapa()->Tipo(10), tcLivre);
    // .20 and this computer are in use, so 254 minus 2 leaves 251 free; .10, which answered only
    // in the first sweep, is free now.
    EXPECT_TRUE(Status().contains(QStringLiteral("· 2 em uso · 251 livres"))) << Status().toStdString();
}

TEST_F(SugerirIP, UsarEsteIPDevolveOEnderecoEscolhido)
{
    const TAdaptador placa = Placa(QStringLiteral("192.168.0.37"), 24, Ip(1));
    // The timer fires inside the modal loop of Escolher, so the callback finds the window as the
    // active modal widget.
    QTimer::singleShot(0, [&] {
        auto* janela = qobject_cast<TFSugerirIP*>(QApplication::activeModalWidget());
        ASSERT_NE(janela, nullptr);
        FRoteiro.Responder(Ip(200), MacA);
        FRoteiro.Terminar();
        auto* usar = janela->findChild<TUIBotao*>(QStringLiteral("botaoUsar"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return usar->isEnabled(); }));
        usar->Clicar();
    });
    // .200 answered, so .201 is suggested and returned.
    EXPECT_EQ(TFSugerirIP::Escolher(nullptr, &placa), Ip(201));
}

TEST_F(SugerirIP, FecharDuranteAVarreduraDevolveVazioESemRelatoTardio)
{
    const TAdaptador placa = Placa(QStringLiteral("192.168.0.37"), 24, Ip(1));
    QTimer::singleShot(0, [&] {
        auto* janela = qobject_cast<TFSugerirIP*>(QApplication::activeModalWidget());
        ASSERT_NE(janela, nullptr);
        FRoteiro.Responder(Ip(10), MacA);
        auto* barra = janela->findChild<TUIBarraProgresso*>(QStringLiteral("barraVarredura"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return barra->Posicao() == 1; }));
        // A free cell picked, then the window closed with Esc: still nothing is returned.
        FRoteiro.Responder(Ip(11));
        ASSERT_TRUE(QTest::qWaitFor([&] { return barra->Posicao() == 2; }));
        auto* mapa = janela->findChild<TUIMapaSubrede*>(QStringLiteral("mapaSubrede"));
        QTest::mouseClick(mapa, Qt::LeftButton, {}, mapa->RetanguloCelula(11).center());
        // Escape goes to the window itself and closes it with a free cell picked.
        QTest::keyClick(janela, Qt::Key_Escape);
    });
    EXPECT_TRUE(TFSugerirIP::Escolher(nullptr, &placa).isEmpty());

    // The window is gone; whatever settles now reaches no one.
    FRoteiro.Responder(Ip(20), MacA);
    FRoteiro.Responder(Ip(21));
    // The worker still hands over the late answers, then sees the cancellation and returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return FRoteiro.ViuCancelado(); }));
    // The worker must finish before the check, so that no report can still be pending.
    if (auto* pool = qApp->findChild<QThreadPool*>(QStringLiteral("poolDoLocalizador")))
        pool->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(SugerirIP, TeclasPercorremOMapaEEscolhemComoUmClique)
{
    Abrir();
    FRoteiro.Responder(Ip(10), MacA);
    ASSERT_TRUE(Concluir());
    ASSERT_EQ(Mapa()->Escolhido(), 200);
    Mapa()->setFocus(Qt::TabFocusReason);
    // The keyboard starts on the proposed address.
    EXPECT_EQ(Mapa()->Atual(), 200);

    QTest::keyClick(Mapa(), Qt::Key_Up);
    QTest::keyClick(Mapa(), Qt::Key_Left);
    // From .200, Up moves one row of 16 to .184, and Left then moves to .183.
    ASSERT_EQ(Mapa()->Atual(), 183);
    // Space picks the current cell just as a click would.
    QTest::keyClick(Mapa(), Qt::Key_Space);
    EXPECT_EQ(Mapa()->Escolhido(), 183);
    EXPECT_EQ(Mapa()->Tipo(200), tcLivre);
    EXPECT_EQ(Sugerido(), Ip(183));
    EXPECT_EQ(FJanela->IPEscolhido(), Ip(183));

    // A used address, the router and this computer cannot be chosen, by key as by click.
    for (const int indice : {10, 1, 37})
    {
        Mapa()->DefinirAtual(indice);
        QTest::keyClick(Mapa(), Qt::Key_Return);
        EXPECT_EQ(Mapa()->Escolhido(), 183) << indice;
    }
    Mapa()->DefinirAtual(60);
    // Enter from the keypad picks like Return.
    QTest::keyClick(Mapa(), Qt::Key_Enter);
    EXPECT_EQ(Sugerido(), Ip(60));
}

TEST_F(SugerirIP, SetasParamNasBordasDoMapa)
{
    Abrir();
    Mapa()->setFocus(Qt::TabFocusReason);
    struct TCaso
    {
        Qt::Key Inicio;
        Qt::Key Seta;
        int Esperado;
    };
    // Home goes to 0 and End to 255; the arrow must not move past either end.
    for (const TCaso& caso : {TCaso{Qt::Key_Home, Qt::Key_Left, 0}, TCaso{Qt::Key_Home, Qt::Key_Up, 0},
                              TCaso{Qt::Key_End, Qt::Key_Right, 255}, TCaso{Qt::Key_End, Qt::Key_Down, 255}})
    {
        QTest::keyClick(Mapa(), caso.Inicio);
        QTest::keyClick(Mapa(), caso.Seta);
        EXPECT_EQ(Mapa()->Atual(), caso.Esperado) << caso.Seta;
    }
    // The end of a row does not run on into the next one.
    Mapa()->DefinirAtual(15);
    QTest::keyClick(Mapa(), Qt::Key_Right);
    EXPECT_EQ(Mapa()->Atual(), 15);
    QTest::keyClick(Mapa(), Qt::Key_Down);
    // Down adds one row of 16: .15 becomes .31.
    EXPECT_EQ(Mapa()->Atual(), 31);
}

TEST_F(SugerirIP, CelulasDoMapaDizemEnderecoEEstado)
{
    Abrir();
    FRoteiro.Responder(Ip(10), MacA);
    ASSERT_TRUE(EsperarRelatos(1));
    QAccessibleInterface* mapa = QAccessible::queryAccessibleInterface(Mapa());
    ASSERT_NE(mapa, nullptr);
    EXPECT_EQ(mapa->role(), QAccessible::Table);
    EXPECT_EQ(mapa->text(QAccessible::Name), "Mapa da sub-rede (.0 a .255)");
    ASSERT_EQ(mapa->childCount(), 256);
    EXPECT_EQ(mapa->child(20)->text(QAccessible::Name), "192.168.0.20, ainda não verificado");
    // A cell not yet reported is marked busy.
    EXPECT_TRUE(mapa->child(20)->state().busy);
    ASSERT_TRUE(Concluir());

    const struct
    {
        int Indice;
        QString Nome;
        bool Disponivel;
    } casos[] = {
        {0, QStringLiteral("192.168.0.0, fora da faixa"), false},
        {1, QStringLiteral("192.168.0.1, roteador"), false},
        {10, QStringLiteral("192.168.0.10, em uso por ") + MacA, false},
        {37, QStringLiteral("192.168.0.37, este PC"), false},
        {50, QStringLiteral("192.168.0.50, livre"), true},
        {200, QStringLiteral("192.168.0.200, selecionado"), true},
    };
    for (const auto& caso : casos)
    {
        QAccessibleInterface* celula = mapa->child(caso.Indice);
        ASSERT_NE(celula, nullptr) << caso.Indice;
        EXPECT_EQ(celula->role(), QAccessible::Cell);
        EXPECT_EQ(celula->text(QAccessible::Name), caso.Nome);
        // Only free and selected cells are enabled; every other kind is disabled.
        EXPECT_EQ(celula->state().disabled, !caso.Disponivel) << caso.Indice;
        EXPECT_EQ(celula->state().selected, caso.Indice == 200) << caso.Indice;
        EXPECT_FALSE(celula->state().busy) << caso.Indice;
        EXPECT_EQ(mapa->indexOfChild(celula), caso.Indice);
        // Hit-testing the centre of a cell's rectangle must return the same cell.
        EXPECT_EQ(mapa->childAt(celula->rect().center().x(), celula->rect().center().y()), celula);
    }

    // The screen reader's press is a click.
    mapa->child(50)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(Sugerido(), Ip(50));
    mapa->child(10)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Pressing a used cell leaves the pick at .50.
    EXPECT_EQ(Sugerido(), Ip(50));

    // With the focus on the map, the focused item is the current cell.
    FJanela->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FJanela.get()));
    Mapa()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Mapa()->hasFocus(); }));
    // The current cell follows the last pick, .50 here.
    EXPECT_EQ(mapa->focusChild(), mapa->child(50));
    EXPECT_TRUE(mapa->child(50)->state().focused);
}

TEST_F(SugerirIP, TodoControleTemNomeEPapel)
{
    Abrir();
    FRoteiro.Responder(Ip(10), MacA);
    ASSERT_TRUE(Concluir());
    // An empty list from ProblemasDeAcessibilidade means the check passed.
    EXPECT_EQ(ProblemasDeAcessibilidade(FJanela.get()), QStringList());
}

TEST_F(SugerirIP, TabSegueAOrdemDeLeitura)
{
    Abrir();
    FRoteiro.Responder(Ip(10), MacA);
    ASSERT_TRUE(Concluir());
    FJanela->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FJanela.get()));
    const QWidgetList percurso = PercursoDoTab(Mapa());
    // The focus is expected on the map once the walk is done.
    EXPECT_EQ(QApplication::focusWidget(), Mapa());
    EXPECT_GE(percurso.size(), 3);
    EXPECT_EQ(ForaDaOrdemDeLeitura(percurso), QStringList());
    // Every stop is a control a screen reader names: no frame around the devices' table.
    QStringList semUso;
    for (QWidget* parada : percurso)
        if (PapelEsperado(parada) == QAccessible::NoRole)
            semUso << parada->objectName();
    EXPECT_EQ(semUso, QStringList());
    EXPECT_TRUE(percurso.contains(Mapa()));
}
