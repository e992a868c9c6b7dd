#pragma once
// A benchmark whose command fails measures nothing: the run stops at once with
// the reason and a failing exit status, before any figure of it is printed
// (the aggregates of the other repetitions would otherwise hide the error).
#include <source_location>
#include <string_view>

namespace trolvin::bench {

[[noreturn]] void fail_benchmark(std::string_view why,
                                 std::source_location where = std::source_location::current());

}  // namespace trolvin::bench
