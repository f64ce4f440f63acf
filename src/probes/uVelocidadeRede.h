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

/// @brief Counts a download as it arrives, reports its rate at most four times a second
/// once it is meaningful, and stops it when the user cancels or after 12 seconds.
struct TContadorDownload
{
    TToken Cancelar;
    TProgressoVelocidade Progresso; // may be empty
    TCronometro Cronometro;         // started just before the request
    int64_t Bytes = 0;
    int64_t UltimoAviso = 0; // stopwatch milliseconds of the last report

    /// A receive notification with the bytes read so far; sets AAbort to stop the transfer.
    void AoReceber(int64_t AReadCount, bool& AAbort);
};

/// Measures latency, download and upload against the speed-test service. Blocks for the
/// whole test, so run it in the background; AProgresso is called on the calling thread.
/// A cancelled test returns at once with Ok false and no error.
TResultadoVelocidade TestarVelocidade(TToken ACancelar, TProgressoVelocidade AProgresso);
