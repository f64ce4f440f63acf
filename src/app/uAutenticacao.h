#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "base/uTarefas.h"

// Asking for the password ourselves, where the desktop runs no authentication agent that
// the system's permission service could turn to.

/// A prompt left this long without an answer counts as cancelled: an unattended request
/// must not hold the change, or a window, open for ever.
inline constexpr int PrazoSenhaMs = 5 * 60 * 1000;

/// What the permission service wants confirmed, as the password prompt shows it.
struct TPedidoSenha
{
    /// The program that asks for the permission.
    QString Programa;
    /// Why: the action's message, in the system's words.
    QString Mensagem;
    /// The account whose password is asked for.
    QString Usuario;
    /// Why the previous attempt failed; empty on the first.
    QString Erro;
};

/// @brief Asks the user for a password; the screens implement it with the password dialog.
class IPedidoSenha
{
public:
    virtual ~IPedidoSenha() = default;
    /// Blocks until the user answers, ADesistencia is cancelled (the permission service gave
    /// the request up: the asking program ended, the session was cancelled) or PrazoSenhaMs
    /// pass on the program's clock: the password typed, or none in every other case.
    /// Called from a thread of its own, never the user-interface thread.
    virtual std::optional<QString> PedirSenha(const TPedidoSenha& APedido, const TToken& ADesistencia) = 0;
};

/// @brief The program's own authentication agent; the platform layer implements it.
class IAgenteAutenticacao
{
public:
    virtual ~IAgenteAutenticacao() = default;
    /// From now on the permission service asks this program, through the installed
    /// IPedidoSenha, whatever it needs to authorise this process's own requests, and only
    /// those; until the returned handle is dropped. None when it cannot: no prompt is
    /// installed, the service does not run, or another agent already answers for this process.
    virtual std::shared_ptr<void> Registrar() = 0;
};
