#pragma once


#include <QDateTime>
#include <QString>

#include "base/uEstado.h"
#include "probes/uVerificacao.h"

// The overview's reading of its quick check: one verdict on the connection in the user's
// words, the value shown beside each step, and how long a finished check stays good.

/// @brief What the health card says about the connection.
struct TVereditoSaude
{
    TUIEstado Estado = uePendente;
    QString Titulo;
    QString Subtitulo;
    /// The verdict comes from a finished check (not from a missing adapter, a check still
    /// running or no check at all).
    bool Testado = false;
};

/// The verdict, first match wins: no adapter, a check running, then the first broken link
/// of a finished check (adapter, router, provider or internet, DNS or names), else working;
/// never tested last. Every failed step leads to a verdict other than working, whichever
/// steps were asked for. AUltimoTeste is the end of the last check, invalid when there was
/// none. Only failed steps count: the chain's warnings leave the verdict alone.
TVereditoSaude VereditoSaude(bool ATemAdaptador, bool ATestando, const QDateTime& AUltimoTeste,
                             const TResultadosEtapas& AResultados);

/// The value at the right of a step's row: "não testado", its time, "atenção", "falhou",
/// or nothing while it runs or waits.
QString ValorDaEtapa(const TResultadoEtapa& AResultado);

/// Whether a check that ended at AUltimoTeste is still good at AAgora: fewer than two whole
/// minutes apart, either way round (a clock set back does not keep an old result forever).
bool TesteRecente(const QDateTime& AUltimoTeste, const QDateTime& AAgora);
