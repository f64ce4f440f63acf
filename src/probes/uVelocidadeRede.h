#pragma once

#include <cstdint>
#include <functional>

#include <QString>

#include "base/uTarefas.h"

/// The figures of one speed test; whatever was measured before an early end is kept.
struct TResultadoVelocidade
{
    double DownloadMbps = 0;
    double UploadMbps = 0;
    int LatenciaMs = 0;
    bool Ok = false; // every phase ran to its end
    QString Erro;    // why the test stopped; empty when it ran through or was cancelled
};

/// A phase ("latencia", "download", "upload") and its rate so far in Mbps.
using TProgressoVelocidade = std::function<void(const QString& AFase, double AMbps)>;

/// @brief A stopwatch on the program's clock.
class TCronometro
{
public:
    void Iniciar();
    int64_t DecorridoMs() const;
    double Segundos() const;

private:
    int64_t FInicio = 0;
};

/// @brief Counts one direction of the test as its bytes flow. The stopwatch starts with the
/// first byte, so connecting and the request's round trip stay out of the rate; a short
/// warm-up after it (slow start, buffers filling) is left out too. It reports the running
/// rate at most four times a second once it is meaningful, and stops the transfer when the
/// user cancels, when the direction's time is up or once its data has run out.
struct TContadorDownload
{
    TToken Cancelar;
    TProgressoVelocidade Progresso; // may be empty
    TCronometro Cronometro;         // started at the first byte
    int64_t Bytes = 0;              // moved so far, the warm-up's included
    int64_t UltimoAviso = 0;        // stopwatch milliseconds of the last report
    QString Fase = QStringLiteral("download"); // the phase named in its reports
    int64_t LimiteBytes = 0;        // the direction's data bound; a quarter of it ends the warm-up
    bool Esgotado = false;          // the data is spent: the next notification ends the count

    /// A notification with the bytes moved so far; sets AAbort to stop the transfer.
    void AoReceber(int64_t AReadCount, bool& AAbort);
    /// The rate over the counted window, in Mbps; over the whole flow when it ended within
    /// the warm-up; 0 when no time passed.
    double Mbps() const;

private:
    bool FFluindo = false;
    bool FAquecido = false;
    // Where the counted window starts: the first byte, then the end of the warm-up.
    int64_t FInicioJanelaMs = 0;
    int64_t FBytesInicioJanela = 0;
    int64_t FUltimoMs = 0;        // stopwatch milliseconds when Bytes last grew
};

/// Measures latency, download and upload against the speed-test service. Blocks for the
/// whole test, so run it in the background; AProgresso is called on the calling thread.
/// A cancelled test returns at once with Ok false and no error.
TResultadoVelocidade TestarVelocidade(TToken ACancelar, TProgressoVelocidade AProgresso);
