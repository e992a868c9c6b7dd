#pragma once

#include <optional>
#include <string_view>

namespace trolvin {

// The diameter assumed when a file does not give one.
inline constexpr double kDefaultFilamentDiameterMm = 1.75;

// A typical density in g/cm³ for the material's family; a filled family
// ("PETG-CF") falls back to its base polymer, and a material that is unknown
// or not named at all gets PLA's, the most common by far.
double typical_density(std::optional<std::string_view> material);

// Mass of a length of round filament.
double grams_from_length(double length_mm, double diameter_mm, double density_g_cm3);

}  // namespace trolvin
