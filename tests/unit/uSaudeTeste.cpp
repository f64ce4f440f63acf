/*
 * Unit tests for the health summary. VereditoSaude turns the per-step results into a state, a
 * title and a time subtitle. ValorDaEtapa gives the short text shown beside each step.
 * TesteRecente decides whether a check is still fresh. Each verdict case starts with every step
 * passing and changes only the steps it names.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/uSaude.h"

// The overview's verdict on a quick check, its step values and how long a check stays good.

namespace
{

// The moment each check is taken to have ended; subtitles show its hour and minute.
const QDateTime Fim(QDate(2024, 5, 6), QTime(14, 5, 40));

// Fills each slot with the step of its own position and the given state.
TResultadosEtapas Resultados(TUIEstado AEstado)
{
    TResultadosEtapas resultados;
    for (std::size_t i = 0; i < resultados.size(); ++i)
    {
        resultados[i].Etapa = static_cast<TEtapa>(i);
        resultados[i].Estado = AEstado;
    }
    return resultados;
}

struct TCaso
{
    const char* Nome;
    std::vector<std::pair<TEtapa, TUIEstado>> Estados;
    TUIEstado Esperado;
    QString Titulo;
};

TEST(Saude, VereditoDeUmTesteTerminadoNomeiaOPrimeiroEloQuebrado)
{
    // Failures are looked for in chain order: adapter, router, provider or internet, then DNS. A
    // break up to the internet gives a failure, while failures only in DNS1, DNS2 or name lookup
    // give a warning. Warnings and untested steps do not count. An adapter failure takes its title
    // from that step's Detalhe, set below.
    const std::vector<TCaso> casos{
        {"tudo bem", {}, ueOk, QStringLiteral("Sua conexão está funcionando")},
        {"avisos não contam", {{etDns1, ueAviso}, {etInternet, ueAviso}}, ueOk,
         QStringLiteral("Sua conexão está funcionando")},
        {"só o DNS", {{etDns1, ueFalha}}, ueAviso, QStringLiteral("A internet funciona, mas o DNS não responde")},
        {"internet antes do DNS", {{etDns1, ueFalha}, {etInternet, ueFalha}}, ueFalha,
         QStringLiteral("O roteador responde, mas a internet não")},
        {"provedor cortado, internet não testada", {{etProvedor, ueFalha}, {etInternet, ueNenhum}, {etNomes, ueNenhum}},
         ueFalha, QStringLiteral("O roteador responde, mas a internet não")},
        {"nomes não resolvidos", {{etNomes, ueFalha}}, ueAviso,
         QStringLiteral("A internet funciona, mas o DNS não responde")},
        {"DNS secundário falhou", {{etDns2, ueFalha}}, ueAviso,
         QStringLiteral("A internet funciona, mas o DNS não responde")},
        {"roteador antes da internet", {{etRoteador, ueFalha}, {etInternet, ueFalha}, {etDns1, ueNenhum}}, ueFalha,
         QStringLiteral("O computador não alcança o roteador")},
        {"placa: as palavras da verificação", {{etPlaca, ueFalha}, {etRoteador, ueNenhum}}, ueFalha,
         QStringLiteral("A placa está desconectada")},
    };
    for (const TCaso& caso : casos)
    {
        SCOPED_TRACE(caso.Nome);
        TResultadosEtapas resultados = Resultados(ueOk);
        resultados[etPlaca].Detalhe = QStringLiteral("A placa está desconectada");
        for (const auto& [etapa, estado] : caso.Estados)
            resultados[etapa].Estado = estado;
        // Adapter present, no check running, finished at Fim.
        const TVereditoSaude veredito = VereditoSaude(true, false, Fim, resultados);
        EXPECT_EQ(veredito.Estado, caso.Esperado);
        EXPECT_EQ(veredito.Titulo, caso.Titulo);
        EXPECT_EQ(veredito.Subtitulo, QStringLiteral("testado às 14:05"));
        EXPECT_TRUE(veredito.Testado);
    }
}

TEST(Saude, SemPlacaTestandoOuNuncaTestado)
{
    const TResultadosEtapas falhas = Resultados(ueFalha);

    // No adapter outranks both a running check and the results, and marks nothing as tested.
    const TVereditoSaude semPlaca = VereditoSaude(false, true, Fim, falhas);
    EXPECT_EQ(semPlaca.Estado, ueFalha);
    EXPECT_EQ(semPlaca.Titulo, QStringLiteral("Nenhuma placa de rede ativa"));
    EXPECT_EQ(semPlaca.Subtitulo, QStringLiteral("Conecte o cabo ou o Wi-Fi e clique em atualizar."));
    EXPECT_FALSE(semPlaca.Testado);

    const TVereditoSaude testando = VereditoSaude(true, true, Fim, falhas);
    EXPECT_EQ(testando.Estado, ueExecutando);
    EXPECT_EQ(testando.Titulo, QStringLiteral("Testando a sua conexão…"));
    EXPECT_FALSE(testando.Testado);

    // An invalid end time means never tested: the state is pending and there is no subtitle.
    const TVereditoSaude nunca = VereditoSaude(true, false, QDateTime(), Resultados(uePendente));
    EXPECT_EQ(nunca.Estado, uePendente);
    EXPECT_EQ(nunca.Titulo, QStringLiteral("Conexão ainda não testada"));
    EXPECT_TRUE(nunca.Subtitulo.isEmpty());
    EXPECT_FALSE(nunca.Testado);
}

TEST(Saude, ValorDeCadaEstado)
{
    // A passing step shows its time, with 0 as "<1 ms"; a warning or failure shows a word whatever
    // the time, and running or pending steps show nothing.
    const std::vector<std::tuple<TUIEstado, int, QString>> casos{
        {ueNenhum, -1, QStringLiteral("não testado")}, {ueOk, 12, QStringLiteral("12 ms")},
        {ueOk, 0, QStringLiteral("<1 ms")},           {ueAviso, 30, QStringLiteral("atenção")},
        {ueFalha, -1, QStringLiteral("falhou")},       {ueExecutando, -1, QString()},
        {uePendente, -1, QString()},
    };
    for (const auto& [estado, tempo, valor] : casos)
    {
        TResultadoEtapa resultado;
        resultado.Estado = estado;
        resultado.TempoMs = tempo;
        EXPECT_EQ(ValorDaEtapa(resultado), valor) << estado;
    }
}

TEST(Saude, TesteValeMenosDeDoisMinutosInteiros)
{
    // Seconds from the end of the check to now: up to 119 counts as recent and 120 does not; a
    // clock one minute behind still counts, but three minutes behind does not.
    const std::vector<std::pair<qint64, bool>> casos{
        {0, true}, {119, true}, {120, false}, {3600, false}, {-60, true}, {-180, false},
    };
    for (const auto& [segundos, recente] : casos)
        EXPECT_EQ(TesteRecente(Fim, Fim.addSecs(segundos)), recente) << segundos;
    EXPECT_FALSE(TesteRecente(QDateTime(), Fim)) << "never tested";
}

} // namespace
