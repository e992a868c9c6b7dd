/*
 * Dispatches the same command once per iteration and ends the run on the first error; the answer
 * size reported is the last iteration's.
 */
#include "bench_failure.h"
#include "command_loop.h"

#include "core/bridge/command_table.h"

namespace trolvin::bench {

void time_command(benchmark::State& state, BenchAppContext& app, std::string_view command, const std::string& args) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto answer = dispatch(command, args, app);
        if (!answer) fail_benchmark(answer.error());
        bytes = answer->size();
        benchmark::DoNotOptimize(answer->data());
    }
    state.counters["answer_bytes"] = static_cast<double>(bytes);
}

}  // namespace trolvin::bench
