/*
 * Turns the quick check's step results into the health card's verdict, the value shown beside each
 * step, and whether the last check is still fresh. VereditoSaude tests its conditions in a fixed
 * order and returns at the first match. Verdicts of a finished check are built through Testado, so
 * each carries the check's end time as its subtitle. Steps count only through Falhou, which looks
 * for failure alone, so warnings never change the verdict.
 */
#include "app/uSaude.h"

#include <cstdlib>

#include "base/uTraducao.h"
#include "probes/uNetTools.h"

namespace
{

// Compared against whole minutes after integer division, so a check stays recent for up to 119
// seconds.
constexpr qint64 MinutosDeValidade = 2;

bool Falhou(const TResultadosEtapas& AResultados, TEtapa AEtapa)
{
    return AResultados[AEtapa].Estado == ueFalha;
}

// Marks the verdict as coming from a finished check, with the check's end as hours and minutes in
// the subtitle.
TVereditoSaude Testado(TUIEstado AEstado, const QString& ATitulo, const QDateTime& AFim)
{
    return {AEstado, ATitulo,
            Preencher(Traduzir(QStringLiteral("testado às %s")), {AFim.toString(QStringLiteral("hh:mm"))}), true};
}

} // namespace

TVereditoSaude VereditoSaude(bool ATemAdaptador, bool ATestando, const QDateTime& AUltimoTeste,
                             const TResultadosEtapas& AResultados)
{
    if (!ATemAdaptador)
        return {ueFalha, Traduzir(QStringLiteral("Nenhuma placa de rede ativa")),
                Traduzir(QStringLiteral("Conecte o cabo ou o Wi-Fi e clique em atualizar.")), false};
    if (ATestando)
        return {ueExecutando, Traduzir(QStringLiteral("Testando a sua conexão…")),
                Traduzir(QStringLiteral("Isso leva alguns segundos.")), false};
    if (!AUltimoTeste.isValid())
        return {uePendente, Traduzir(QStringLiteral("Conexão ainda não testada")), {}, false};

    // The adapter step's own detail text becomes the title, not a fixed message.
    if (Falhou(AResultados, etPlaca))
        return Testado(ueFalha, AResultados[etPlaca].Detalhe, AUltimoTeste);
    if (Falhou(AResultados, etRoteador))
        return Testado(ueFalha, Traduzir(QStringLiteral("O computador não alcança o roteador")), AUltimoTeste);
    // A provider that forwards nothing cuts the internet off just as a failed internet step does.
    if (Falhou(AResultados, etProvedor) || Falhou(AResultados, etInternet))
        return Testado(ueFalha, Traduzir(QStringLiteral("O roteador responde, mas a internet não")), AUltimoTeste);
    if (Falhou(AResultados, etDns1) || Falhou(AResultados, etDns2) || Falhou(AResultados, etNomes))
        return Testado(ueAviso, Traduzir(QStringLiteral("A internet funciona, mas o DNS não responde")),
                       AUltimoTeste);
    return Testado(ueOk, Traduzir(QStringLiteral("Sua conexão está funcionando")), AUltimoTeste);
}

QString ValorDaEtapa(const TResultadoEtapa& AResultado)
{
    switch (AResultado.Estado)
    {
    case ueNenhum:
        return Traduzir(QStringLiteral("não testado"));
    case ueOk:
        return FormatarMs(AResultado.TempoMs);
    case ueAviso:
        return Traduzir(QStringLiteral("atenção"));
    case ueFalha:
        return Traduzir(QStringLiteral("falhou"));
    default:
        return {};
    }
}

bool TesteRecente(const QDateTime& AUltimoTeste, const QDateTime& AAgora)
{
    if (!AUltimoTeste.isValid() || !AAgora.isValid())
        return false;
    // The absolute difference means a clock moved backwards also ages the result. For example, 119
    // seconds gives 1 minute, which is still recent, while 120 gives 2, which is not.
    const qint64 minutos = std::llabs(AUltimoTeste.secsTo(AAgora)) / 60;
    return minutos < MinutosDeValidade;
}
