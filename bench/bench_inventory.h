#pragma once

#include "bench_app_context.h"

namespace trolvin::bench {

// An initialised data directory holding `spools` synthetic spools. Built on
// first use and kept for the whole run, so each size is seeded once.
BenchAppContext& inventory_of(int spools);

}  // namespace trolvin::bench
