#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace trolvin {

// One filament a sliced file uses.
struct PrintFilament {
    std::uint32_t slot = 0;  // 1-based: extruder or AMS slot as the slicer numbers it from one
    std::optional<std::string> material;
    std::optional<std::string> color;  // "#RRGGBB"
    std::optional<double> grams;
    std::optional<double> length_mm;
    // The grams were worked out from the length, not written in the file.
    bool grams_estimated = false;

    bool operator==(const PrintFilament&) const = default;
};

// What a sliced print file says it will use. Only filaments that are used are listed.
struct PrintFileSummary {
    std::string name;
    std::optional<std::int64_t> duration_s;
    std::vector<PrintFilament> filaments;

    bool operator==(const PrintFileSummary&) const = default;
};

}  // namespace trolvin
