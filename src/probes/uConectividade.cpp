/*
 * Times one GET of the connectivity endpoint and judges the answer. ConsultarConectividade bounds
 * the client and measures the whole exchange. AvaliarConectividade receives the response and the
 * elapsed time as plain arguments and turns them into the result.
 */
#include "probes/uConectividade.h"

#include <algorithm>
#include <climits>

#include <QElapsedTimer>

#include "probes/uEnderecos.h"

namespace
{
constexpr int TempoConexao = 5000;
constexpr int TempoResposta = 5000;
// The endpoint's page is a few bytes; a portal's page needs no more to be told apart.
constexpr int64_t LimiteCorpo = 16 * 1024;
} // namespace

TResultadoTempo ConsultarConectividade()
{
    TClienteHttp cliente(TempoConexao, TempoResposta);
    cliente.DefinirLimiteCorpo(LimiteCorpo);
    // The total bound is 10000 ms, the sum of both phases, so a slow server cannot hold the check
    // for longer.
    cliente.DefinirTempoTotal(TempoConexao + TempoResposta);
    QElapsedTimer cronometro;
    cronometro.start();
    const TRespostaHttp resposta = cliente.Obter(QString::fromLatin1(EnderecoConectividade));
    return AvaliarConectividade(resposta, cronometro.elapsed());
}

TResultadoTempo AvaliarConectividade(const TRespostaHttp& AResposta, int64_t ADecorridoMs)
{
    TResultadoTempo resultado;
    if (!AResposta.Respondeu)
        return resultado;
    // The clamp raises an elapsed 0 to 1 and caps a huge value at INT_MAX instead of letting it
    // wrap.
    resultado.TempoMs = static_cast<int>(std::clamp<int64_t>(ADecorridoMs, 1, INT_MAX));
    resultado.Ok = AResposta.Status == 200 && AResposta.Corpo.contains(MarcaConectividade);
    return resultado;
}
