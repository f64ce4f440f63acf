#pragma once

#include <memory>

#include "base/uFonteTema.h"
#include "app/uAutenticacao.h"
#include "app/uElevacao.h"
#include "app/uModoElevado.h"
#include "base/uRelogio.h"
#include "network/uRede.h"
#include "probes/uNetTools.h"

/// @brief Everything the program asks of the operating system, each interface declared in
/// its own layer. The platform layer fills it at start-up; tests fill what they fake. A
/// member left empty means: the adapters list is empty, every probe fails, nothing can be
/// elevated nor described nor run (applying fails with the reason), no password is asked for
/// where the desktop runs no authentication agent, the theme follows the desktop's
/// palette, and the clock is the system's.
struct TSistema
{
    std::shared_ptr<IInventarioAdaptadores> Inventario;
    std::shared_ptr<ISondas> Sondas;
    std::shared_ptr<IElevacao> Elevacao;
    std::shared_ptr<IDescricaoRede> DescricaoRede;
    /// Answers the password request of the elevated copy's start where no agent runs.
    std::shared_ptr<IAgenteAutenticacao> Agente;
    std::shared_ptr<IFonteTema> FonteTema;
    std::shared_ptr<IRelogio> Relogio;
    /// Runs the allowed commands of a change, in the elevated copy (or a program run as root).
    std::shared_ptr<IExecutorComandos> Executor;
    /// Only the elevated copy takes snapshots of an adapter.
    std::shared_ptr<IPontoDeRetorno> PontoDeRetorno;
};

/// Puts every member of ASistema in force at once, replacing whatever was installed.
void InstalarSistema(const TSistema& ASistema);
