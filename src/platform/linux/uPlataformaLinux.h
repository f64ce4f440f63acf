#pragma once

#include <memory>

#include "app/uSistema.h"
#include "network/uRede.h"
#include "probes/uNetTools.h"

// The Linux implementations of the system interfaces, for start-up and the lab tests.

std::shared_ptr<IInventarioAdaptadores> NovoInventarioLinux();
std::shared_ptr<ISondas> NovasSondasLinux();
/// The system record with every Linux implementation that needs no session: the theme
/// source (which listens on the session bus) is added by the program once it has one.
TSistema NovoSistemaLinux();
/// What the elevated copy needs before it runs, and nothing that talks to the system's
/// services while it is built: the elevation, the adapter inventory, which built before
/// any application object reads netlink and sysfs only, the description of an adapter's
/// system (its NetworkManager connection), NetworkManager's snapshots and the runner of
/// the commands.
TSistema SistemaElevadoLinux();
