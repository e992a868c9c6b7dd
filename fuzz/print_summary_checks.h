// What every summary a print file reader gives must hold, whatever the input.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/print_files/color_difference.h"
#include "core/print_files/print_file_summary.h"

namespace trolvin::fuzz {

// Aborts the process, which the fuzzer records as a crash. The explicit precision is needed
// because a string_view carries no terminating zero.
[[noreturn]] inline void fail(std::string_view what) {
    std::fprintf(stderr, "print file fuzzer: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

inline void check_summary(const PrintFileSummary& summary) {
    if (summary.filaments.empty()) fail("a summary without filaments");
    if (summary.duration_s && *summary.duration_s < 0) fail("a negative time");
    std::uint32_t previous_slot = 0;
    for (const PrintFilament& filament : summary.filaments) {
        if (filament.slot <= previous_slot) fail("slots not rising from 1");
        previous_slot = filament.slot;
        // Every listed filament has a weight, measured or worked out from its volume or its length.
        if (!filament.grams || !std::isfinite(*filament.grams) || *filament.grams < 0) fail("no usable grams");
        if (filament.length_mm && !(*filament.length_mm > 0 && std::isfinite(*filament.length_mm))) {
            fail("a length that is not positive");
        }
        // Figures are answered to the hundredth.
        if (std::round(*filament.grams * 100) / 100 != *filament.grams) fail("grams not to the hundredth");
        if (filament.length_mm && std::round(*filament.length_mm * 100) / 100 != *filament.length_mm) {
            fail("a length not to the hundredth");
        }
        if (filament.color && (!parse_hex_color(*filament.color) || hex_text(*parse_hex_color(*filament.color)) != *filament.color)) {
            fail("a colour not in #RRGGBB form");
        }
        if (filament.material && filament.material->empty()) fail("an empty material");
    }
}

}  // namespace trolvin::fuzz
