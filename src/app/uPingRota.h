#pragma once

#include <cstdint>
#include <vector>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "app/uRelatorio.h"
#include "probes/uNetTools.h"

// What the continuous ping and the route trace show and export, without widgets: the
// running statistics and their line, the rows of a trace and when it ends, and the reports.

/// Hops a trace goes through at most.
inline constexpr int SaltosMaximos = 30;

/// One counted echo: when its answer was handled and its time in ms, -1 when it was lost.
struct TAmostraPing
{
    QDateTime Hora;
    int Ms = -1;
};

/// The counts of one continuous ping run.
struct TEstatisticasPing
{
    int Enviados = 0;
    int Perdidos = 0;
    int64_t Min = 2147483647;
    int64_t Max = 0;
    int64_t Soma = 0;

    /// Counts one echo: its time in ms, or -1 when it was lost.
    void Contar(int AMs);
    int Recebidos() const { return Enviados - Perdidos; }
    /// The sum over the answered count (integer division); 0 when nothing answered.
    int Media() const;
    /// Lost × 100 / counted (counted taken as at least 1), halves to even.
    int PercentualPerdido() const;
};

/// The statistics line: empty before the first echo, the lost count alone when nothing
/// answered, else minimum, average, maximum and the lost percentage.
QString LinhaEstatisticasPing(const TEstatisticasPing& AEstatisticas);

/// The report's suggested file name: APrefixo and the start as "yyyymmdd-hhnn".
QString NomeSugeridoRelatorio(const QString& APrefixo, const QDateTime& AInicio);

/// The key-value lines of a ping report.
TParesRelatorio ParesDoPing(const QString& ADestino, const QString& AProtocolo, const QDateTime& AInicio,
                            const QDateTime& AFim, const TEstatisticasPing& AEstatisticas);

/// One row per sample: its time of day and the echo's time ("sem resposta" when lost).
TLinhasRelatorio LinhasDoPing(const std::vector<TAmostraPing>& AAmostras);

/// The cells of a hop's row: its number, who answered (name and address, the router marked
/// when AGateway answered) or the no-answer text, and its time.
QStringList CelulasDoSalto(const TSalto& ASalto, const QString& AGateway);

/// Whether the hop is the trace's target: it answered as the target does, or its address is
/// the target's.
bool SaltoNoAlvo(const TSalto& ASalto, const QString& AAlvo);

/// The row of a target that did not resolve.
QStringList CelulasAlvoNaoEncontrado(const QString& ADestino);

/// The key-value lines of a route report.
TParesRelatorio ParesDaRota(const QString& ADestino, const QString& AEndereco, const QString& APlaca,
                            const QDateTime& AHora, int ASaltos);
