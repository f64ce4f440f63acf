/*
 * Turns ping counts and samples and traced hops into the statistics line, table rows and key-value
 * pairs that are shown and exported. TEstatisticasPing accumulates echoes through Contar, and the
 * statistics line and the ping report read its derived average and lost percentage. The other
 * functions only format their arguments and keep no state.
 */
#include "app/uPingRota.h"

#include <algorithm>

#include "base/uTraducao.h"

namespace
{

// Stands in for the minimum, average and maximum when nothing answered, since Min then still holds
// its starting value.
const QString Traco = QStringLiteral("—");

QString DataHora(const QDateTime& AHora)
{
    return AHora.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

QString Ms(int64_t AValor)
{
    return Preencher(QStringLiteral("%d ms"), {QString::number(AValor)});
}

} // namespace

// A negative time counts as sent and lost only, so Min, Max and Soma see answers alone:
// Contar(12), Contar(-1), Contar(30) give Enviados 3, Perdidos 1, Min 12, Max 30, Soma 42.
void TEstatisticasPing::Contar(int AMs)
{
    ++Enviados;
    if (AMs < 0)
    {
        ++Perdidos;
        return;
    }
    Min = std::min<int64_t>(Min, AMs);
    Max = std::max<int64_t>(Max, AMs);
    Soma += AMs;
}

int TEstatisticasPing::Media() const
{
    // Truncating division, so Soma 43 over 2 answers gives 21; the zero check covers a run where
    // every echo was lost.
    return Recebidos() > 0 ? static_cast<int>(Soma / Recebidos()) : 0;
}

int TEstatisticasPing::PercentualPerdido() const
{
    // The product is taken in 64 bits and the divisor is at least 1, so an empty run gives 0;
    // Perdidos 1 of Enviados 3 gives 100/3, rounded to 33.
    return static_cast<int>(DividirArredondando(int64_t{Perdidos} * 100, std::max(Enviados, 1)));
}

QString LinhaEstatisticasPing(const TEstatisticasPing& AEstatisticas)
{
    if (AEstatisticas.Enviados == 0)
        return {};
    // Min would still be its starting value here, so only the lost count is shown.
    if (AEstatisticas.Recebidos() == 0)
        return Preencher(Traduzir(QStringLiteral("Nenhuma resposta · %d pacotes perdidos (100%%)")),
                         {QString::number(AEstatisticas.Perdidos)});
    return Preencher(Traduzir(QStringLiteral("Mínimo %d ms · Média %d ms · Máximo %d ms · Pacotes perdidos %d%%")),
                     {QString::number(AEstatisticas.Min), QString::number(AEstatisticas.Media()),
                      QString::number(AEstatisticas.Max), QString::number(AEstatisticas.PercentualPerdido())});
}

QString NomeSugeridoRelatorio(const QString& APrefixo, const QDateTime& AInicio)
{
    return APrefixo + AInicio.toString(QStringLiteral("yyyyMMdd-hhmm"));
}

TParesRelatorio ParesDoPing(const QString& ADestino, const QString& AProtocolo, const QDateTime& AInicio,
                            const QDateTime& AFim, const TEstatisticasPing& AEstatisticas)
{
    // Without any answer the three time rows show Traco, because Min is still its starting value
    // and Max is 0.
    const bool respondeu = AEstatisticas.Recebidos() > 0;
    return {
        {Traduzir(QStringLiteral("Destino")), ADestino},
        {Traduzir(QStringLiteral("Protocolo")), AProtocolo},
        {Traduzir(QStringLiteral("Início")), DataHora(AInicio)},
        {Traduzir(QStringLiteral("Fim")), DataHora(AFim)},
        {Traduzir(QStringLiteral("Enviados")), QString::number(AEstatisticas.Enviados)},
        {Traduzir(QStringLiteral("Recebidos")), QString::number(AEstatisticas.Recebidos())},
        {Traduzir(QStringLiteral("Pacotes perdidos")),
         Preencher(QStringLiteral("%d (%d%%)"),
                   {QString::number(AEstatisticas.Perdidos), QString::number(AEstatisticas.PercentualPerdido())})},
        {Traduzir(QStringLiteral("Mínimo")), respondeu ? Ms(AEstatisticas.Min) : Traco},
        {Traduzir(QStringLiteral("Média")), respondeu ? Ms(AEstatisticas.Media()) : Traco},
        {Traduzir(QStringLiteral("Máximo")), respondeu ? Ms(AEstatisticas.Max) : Traco},
    };
}

TLinhasRelatorio LinhasDoPing(const std::vector<TAmostraPing>& AAmostras)
{
    TLinhasRelatorio linhas;
    linhas.reserve(AAmostras.size());
    for (const TAmostraPing& amostra : AAmostras)
        linhas.push_back({amostra.Hora.toString(QStringLiteral("hh:mm:ss")),
                          amostra.Ms < 0 ? Traduzir(QStringLiteral("sem resposta")) : FormatarMs(amostra.Ms)});
    return linhas;
}

QStringList CelulasDoSalto(const TSalto& ASalto, const QString& AGateway)
{
    QString quem;
    if (ASalto.Endereco.isEmpty())
        quem = QStringLiteral("* ") + Traduzir(QStringLiteral("sem resposta (normal em alguns roteadores)"));
    else
    {
        quem = ASalto.Endereco;
        // The name goes in front only when it differs from the address ignoring case, so a name
        // that just repeats the address is not shown twice.
        if (!ASalto.Nome.isEmpty() && ASalto.Nome.compare(ASalto.Endereco, Qt::CaseInsensitive) != 0)
            quem = Preencher(QStringLiteral("%s (%s)"), {ASalto.Nome, ASalto.Endereco});
        // An empty AGateway marks no hop.
        if (!AGateway.isEmpty() && ASalto.Endereco.compare(AGateway, Qt::CaseInsensitive) == 0)
            quem += QStringLiteral(" — ") + Traduzir(QStringLiteral("seu roteador"));
    }
    return {QString::number(ASalto.Numero), quem, FormatarMs(ASalto.TempoMs)};
}

bool SaltoNoAlvo(const TSalto& ASalto, const QString& AAlvo)
{
    // Chegou decides on its own; the address comparison needs a non-empty address, so a silent hop
    // never matches an empty AAlvo.
    return ASalto.Chegou ||
           (!ASalto.Endereco.isEmpty() && ASalto.Endereco.compare(AAlvo, Qt::CaseInsensitive) == 0);
}

QStringList CelulasAlvoNaoEncontrado(const QString& ADestino)
{
    return {QString(), Preencher(Traduzir(QStringLiteral("Não foi possível encontrar \"%s\".")), {ADestino}),
            QString()};
}

TParesRelatorio ParesDaRota(const QString& ADestino, const QString& AEndereco, const QString& APlaca,
                            const QDateTime& AHora, int ASaltos)
{
    return {
        {Traduzir(QStringLiteral("Destino")), ADestino},
        {Traduzir(QStringLiteral("Endereço")), AEndereco},
        {Traduzir(QStringLiteral("Placa de rede")), APlaca},
        {Traduzir(QStringLiteral("Data")), DataHora(AHora)},
        {Traduzir(QStringLiteral("Saltos")), QString::number(ASaltos)},
    };
}
