#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/print_files/print_file_summary.h"

namespace trolvin {

// One slot's figures as a file writes them, before they are checked.
struct SlotFigures {
    std::optional<std::string> material;
    std::optional<std::string> color;  // as written
    std::optional<double> grams;
    std::optional<double> length_mm;
    std::optional<double> volume_mm3;
    std::optional<double> density_g_cm3;  // what the slicer used, if it says
    std::optional<double> diameter_mm;
};

// Everything one file (or one plate of a 3MF) says about the print.
struct PrintFigures {
    std::optional<std::string> name;
    std::optional<std::int64_t> duration_s;
    std::map<std::uint32_t, SlotFigures> slots;  // by 1-based slot

    // Whether any slot uses filament by weight or length.
    bool has_usage() const;
};

// The plates of one 3MF as one print: per slot the sums over the plates that
// use it, a figure kept only where every such plate gives it; the time likewise.
// The name is a plate's own only when one plate is used.
PrintFigures combine_plates(const std::vector<PrintFigures>& plates);

// The summary of the used slots: colours in "#RRGGBB" form, zero figures as
// none, grams and lengths to the hundredth, and grams worked out from the
// volume or else the length where the file gives no weight (the file's own
// density and diameter where it states them, else the typical density of the
// material's family and 1.75 mm). No used slot at all is the error
// kNoUsageFound. `fallback_name` names the print when the file does not.
std::expected<PrintFileSummary, std::string> summarise(const PrintFigures& figures,
                                                       std::string_view fallback_name);

}  // namespace trolvin
