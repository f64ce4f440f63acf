#pragma once

#include <cstdint>

#include "probes/uHttp.h"
#include "probes/uNetTools.h"

// The HTTP reachability check of the connectivity endpoint. Implementations of
// ISondas::TestarHttp return ConsultarConectividade; the probes reach it through them.

/// One GET of the endpoint (5 s to connect, 5 s without data, no redirects).
TResultadoTempo ConsultarConectividade();

/// The verdict on one exchange that took ADecorridoMs: passes on status 200 with the mark
/// in the body; an answer that arrived reports its time (at least 1) even when it fails.
TResultadoTempo AvaliarConectividade(const TRespostaHttp& AResposta, int64_t ADecorridoMs);
