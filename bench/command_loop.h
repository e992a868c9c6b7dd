#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "bench_app_context.h"

namespace trolvin::bench {

// Times one command through dispatch per iteration and records the size of its
// answer (`answer_bytes`); a failing command ends the benchmark with its error.
void time_command(benchmark::State& state, BenchAppContext& app, std::string_view command, const std::string& args);

}  // namespace trolvin::bench
