// The benchmarks run with the program's own allocator settings: how freed
// memory is kept decides whether a long answer lands on fresh pages.
#include <benchmark/benchmark.h>

#include "platform/allocator_policy.h"

int main(int argc, char** argv) {
    trolvin::platform::configure_allocator();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
