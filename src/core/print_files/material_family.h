#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace trolvin {

// The family of a material name: what decides whether a spool can stand in for
// what a slicer names, and which typical density an estimate uses. It is the
// first word of the normalised name without a trailing "+", then
//   a filler after a dash goes ("PLA-CF", "PETG-GF" -> "PLA", "PETG"),
//   a grade number goes ("PA12", "PA6", "TPU95A" -> "PA", "TPU"),
//   the other names slicers' profiles use are their family's
//   ("FLEX" -> "TPU", "NYLON" -> "PA", "PET" -> "PETG").
// "PLA Basic", "pla+" -> "PLA"; "TPU 95A HF" -> "TPU"; "" -> "".
std::string material_family(std::string_view material);

// A typical density in g/cm³ of a family as material_family gives it; none
// for a family without a known figure.
std::optional<double> family_density(std::string_view family);

// The typical density of a material's family; a material that is unknown or
// not named at all gets PLA's, the most common by far. The estimate is marked
// as such wherever it is shown.
double typical_density(std::optional<std::string_view> material);

}  // namespace trolvin
