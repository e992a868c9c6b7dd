/*
 * Flushes the report printed so far, writes the calling function and the reason to standard error,
 * and exits with a failing status.
 */
#include "bench_failure.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace trolvin::bench {

void fail_benchmark(std::string_view why, std::source_location where) {
    std::cout.flush();
    std::fprintf(stderr, "benchmark failed in %s: %.*s\n", where.function_name(), static_cast<int>(why.size()),
                 why.data());
    std::exit(EXIT_FAILURE);
}

}  // namespace trolvin::bench
