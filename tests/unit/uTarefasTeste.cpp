/*
 * Tests for EmSegundoPlano and NaTela. EmSegundoPlano runs its work on a pool thread and its
 * screen part on this thread. NaTela queues a call that runs later on this thread, and a cancelled
 * token drops a call that has not run yet. EsvaziarFila is each test's sync point: it waits for
 * the global pool, then runs the queue until a marker call arrives.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include <QEventLoop>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>

#include "base/uTarefas.h"

namespace
{

// Lets every call queued so far run: a marker is queued last and, the queue being first in
// first out, everything before it has run once it has. Bounded so a lost call fails the test.
bool EsvaziarFila()
{
    // Waiting for the pool first makes sure that any NaTela call a worker posts is queued before
    // the marker.
    QThreadPool::globalInstance()->waitForDone();
    bool Chegou = false;
    QEventLoop Laco;
    // The marker uses no token, so it always runs.
    NaTela(nullptr, [&] {
        Chegou = true;
        Laco.quit();
    });
    // If the marker never arrives, the loop quits after 10 s and the function returns false.
    QTimer::singleShot(10000, &Laco, &QEventLoop::quit);
    Laco.exec();
    return Chegou;
}

} // namespace

TEST(EmSegundoPlano, TrabalhoNoPoolETelaNaThreadDaTela)
{
    const std::thread::id Tela = std::this_thread::get_id();
    std::thread::id ThreadDoTrabalho;
    std::thread::id ThreadDaTela;
    EmSegundoPlano(
        NovoCancelamento(), [&] { ThreadDoTrabalho = std::this_thread::get_id(); },
        [&] { ThreadDaTela = std::this_thread::get_id(); });
    ASSERT_TRUE(EsvaziarFila());
    EXPECT_NE(ThreadDoTrabalho, Tela);
    EXPECT_EQ(ThreadDaTela, Tela);
}

// The work blocks on the semaphore, so the token is cancelled before the work ends. The work still
// runs to completion, but its screen part is dropped.
TEST(EmSegundoPlano, DonoCanceladoDescartaATela)
{
    QSemaphore Liberar;
    bool TrabalhoTerminou = false;
    bool TelaRodou = false;
    const TToken Token = NovoCancelamento();
    EmSegundoPlano(
        Token,
        [&] {
            Liberar.acquire();
            TrabalhoTerminou = true;
        },
        [&] { TelaRodou = true; });
    Token->Cancelar(); // the page goes away while its job is still running
    Liberar.release();
    ASSERT_TRUE(EsvaziarFila());
    EXPECT_TRUE(TrabalhoTerminou);
    EXPECT_FALSE(TelaRodou);
}

// Falha shows the first work ran up to its throw, and the screen part still ran. The second call
// has no token, throws a non-standard value and has an empty screen part. It must not stop the
// marker queued after it.
TEST(EmSegundoPlano, TrabalhoQueLancaAindaRodaATela)
{
    QString Falha;
    bool TelaRodou = false;
    EmSegundoPlano(
        NovoCancelamento(),
        [&] {
            Falha = QStringLiteral("sem resposta");
            throw std::runtime_error("falhou");
        },
        [&] { TelaRodou = true; });
    EmSegundoPlano(nullptr, [] { throw 42; }, {});
    ASSERT_TRUE(EsvaziarFila());
    EXPECT_TRUE(TelaRodou);
    EXPECT_EQ(Falha, QStringLiteral("sem resposta"));
}

TEST(NaTela, SemTokenSempreRoda)
{
    bool Rodou = false;
    NaTela(nullptr, [&] { Rodou = true; });
    ASSERT_TRUE(EsvaziarFila());
    EXPECT_TRUE(Rodou);
}

// Even when called on this thread, NaTela only queues, so Rodou is still false right after the
// call.
TEST(NaTela, NuncaRodaDentroDaChamada)
{
    bool Rodou = false;
    NaTela(NovoCancelamento(), [&] { Rodou = true; });
    EXPECT_FALSE(Rodou);
    ASSERT_TRUE(EsvaziarFila());
    EXPECT_TRUE(Rodou);
}

TEST(NaTela, CanceladoAntesDeRodarEDescartado)
{
    bool Rodou = false;
    const TToken Token = NovoCancelamento();
    NaTela(Token, [&] { Rodou = true; });
    Token->Cancelar();
    ASSERT_TRUE(EsvaziarFila());
    EXPECT_FALSE(Rodou);
    EXPECT_TRUE(Token->Cancelado());
}

// The token is captured by value, so the worker keeps it alive. All 200 calls posted from one
// worker must arrive in the order they were posted.
TEST(NaTela, ChamadasDeUmTrabalhoChegamNaOrdem)
{
    constexpr int Quantidade = 200;
    std::vector<int> Chegadas;
    const TToken Token = NovoCancelamento();
    EmSegundoPlano(Token, [&Chegadas, Token] {
        for (int I = 0; I < Quantidade; ++I)
            NaTela(Token, [&Chegadas, I] { Chegadas.push_back(I); });
    });
    ASSERT_TRUE(EsvaziarFila());
    ASSERT_EQ(Chegadas.size(), static_cast<size_t>(Quantidade));
    for (int I = 0; I < Quantidade; ++I)
        EXPECT_EQ(Chegadas[I], I);
}
