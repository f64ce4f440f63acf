#pragma once

#include "app/uAutenticacao.h"

/// @brief polkit's authentication agent for this process alone: registered for the
/// program's own process (which pkexec names as the one asking), so the agent of a
/// desktop session, when one runs, keeps answering everything else. Each request asks the
/// installed IPedidoSenha for the password, on polkit's own thread.
class TAgenteLinux final : public IAgenteAutenticacao
{
public:
    std::shared_ptr<void> Registrar() override;
};
