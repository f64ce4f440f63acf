#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "probes/uHttp.h"
#include "uImpressaoQt.h"
#include "uLaboratorio.h"

// The HTTP client inside the lab's client, where a name lookup can hang on a silent DNS.

namespace
{
} // namespace

// With the internet cut the router's DNS has nowhere to forward to and stays silent; the
// system resolver then waits about ten seconds (two tries of five). The request must give
// up at its own connection time-out, which covers the name lookup, and leave the resolver
// to end on its own.
TEST(HttpLab, NomeQueNaoResolveDesisteNoTempoDeConexao)
{
    const size_t tarefas = Tarefas();
    {
        TNoCliente cliente(Laboratorio());
        ASSERT_EQ(Laboratorio().Lab({"internet", "off"}).Codigo, 0);
        const QString url = QStringLiteral("http://%1%2")
                                .arg(QString::fromStdString(Laboratorio().Variavel("CONECTIVIDADE_HOST")),
                                     QString::fromStdString(Laboratorio().Variavel("CONECTIVIDADE_CAMINHO")));
        constexpr int TempoConexao = 1000;
        QElapsedTimer cronometro;
        cronometro.start();

        const TRespostaHttp resposta = TClienteHttp(TempoConexao, TempoConexao).Obter(url);
        const int64_t decorrido = cronometro.elapsed();

        EXPECT_EQ(Laboratorio().Lab({"internet", "on"}).Codigo, 0);
        EXPECT_FALSE(resposta.Respondeu);
        EXPECT_FALSE(resposta.Erro.isEmpty());
        EXPECT_LT(decorrido, TempoConexao + 1500);
        // The resolver's thread was born in the client and shares this thread's filesystem
        // context; this thread can leave its mount namespace only once that thread is gone.
        EsperarTarefas(tarefas);
    }
}
