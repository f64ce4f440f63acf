#pragma once

#include <cstdint>
#include <memory>

#include <QDateTime>

/// @brief The program's one clock. Waits, stopwatches and "how long ago" all ask it, so a
/// test that installs its own clock controls time everywhere without sleeping.
class IRelogio
{
public:
    virtual ~IRelogio() = default;
    /// Milliseconds of a monotonic clock: only differences mean anything.
    virtual int64_t Monotonico() const = 0;
    /// The wall-clock time, for what the user reads and for times kept across runs.
    virtual QDateTime Agora() const = 0;
    /// Blocks the calling thread for AMs milliseconds.
    virtual void Dormir(int AMs) = 0;
};

/// The installed clock, else the system's own.
std::shared_ptr<IRelogio> Relogio();
