#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/print_files/print_file_summary.h"
#include "core/inventory/spool_record.h"

namespace trolvin {

// Colours within this CIEDE2000 distance of the nearest spool's colour count as
// the same colour, so the stock decides among them.
inline constexpr double kSameColourTolerance = 5.0;

// The spool proposed for one filament of a print file, or none.
// 1. Candidates: spools of the same material family (material_family: "PLA
//    Basic", "PLA Matte" and "PLA-CF" stand in for "PLA", "TPU 95A" for
//    "FLEX"). A filament without a material, or whose family no spool has, gets
//    no proposal.
// 2. Colour: the CIEDE2000 distance from the filament's colour to the spool's
//    colour or, for a multi-colour spool, the nearest of its colours. Only the
//    candidates within kSameColourTolerance of the nearest stay. A filament
//    without a colour leaves all; a spool without a readable colour is
//    farthest.
// 3. Among those, in this order: enough filament left (remaining at least the
//    grams, or above zero when the grams are unknown); an open spool (remaining
//    below its total) before an unopened one; the nearer colour; the same
//    material name ("PLA Matte" for "PLA Matte"); the lower id.
std::optional<std::uint64_t> propose_spool(const PrintFilament& filament, const std::vector<Spool>& spools);

}  // namespace trolvin
