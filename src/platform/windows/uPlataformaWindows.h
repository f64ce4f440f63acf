#pragma once

#include "app/uSistema.h"

// The Windows implementations of the system interfaces, for start-up and the platform tests.

/// The system record with every Windows implementation.
TSistema NovoSistemaWindows();
/// What the elevated copy needs before it runs: the elevation, the adapter inventory (the
/// copy changes only listed adapters), the description of an adapter and the runner.
TSistema SistemaElevadoWindows();
