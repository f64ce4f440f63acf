#pragma once

#include <memory>

#include "network/uRede.h"
#include "probes/uNetTools.h"

// The Linux implementations of the system interfaces, for start-up and the lab tests.

std::shared_ptr<IInventarioAdaptadores> NovoInventarioLinux();
std::shared_ptr<ISondas> NovasSondasLinux();
