#pragma once

#include <atomic>
#include <functional>
#include <memory>

// Background work with cancellation: results come back only by calls queued to the
// user-interface thread, and an owner that goes away cancels its token so late results
// are dropped.

/// A cancellation token shared by its owner and by every piece of work that captured it.
class ICancelamento
{
public:
    virtual ~ICancelamento() = default;
    virtual bool Cancelado() const = 0;
    /// Cancels once and for all; a token is never reset.
    virtual void Cancelar() = 0;
};

/// The token: one flag, written on the user-interface thread and readable by workers.
class TCancelamento final : public ICancelamento
{
public:
    bool Cancelado() const override;
    void Cancelar() override;

private:
    std::atomic<bool> FCancelado{false};
};

using TToken = std::shared_ptr<ICancelamento>;
using TProc = std::function<void()>;

/// A new token, not cancelled.
TToken NovoCancelamento();

/// Runs ATrabalho on the process-wide pool, then queues ATela (when given) to the
/// user-interface thread. Exceptions of ATrabalho are swallowed: work hands its errors to
/// ATela as captured data. Returns at once. AToken and ATela may be empty.
void EmSegundoPlano(TToken AToken, TProc ATrabalho, TProc ATela = {});

/// Queues AProc to the user-interface thread, first in first out; it never runs inside
/// this call, and it is dropped when AToken has been cancelled by the time it would run.
void NaTela(TToken AToken, TProc AProc);
