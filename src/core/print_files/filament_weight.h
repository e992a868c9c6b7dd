#pragma once

namespace trolvin {

// The diameter assumed when a file does not give one.
inline constexpr double kDefaultFilamentDiameterMm = 1.75;

// Mass of a length of round filament.
double grams_from_length(double length_mm, double diameter_mm, double density_g_cm3);

// Mass of a volume of filament.
double grams_from_volume(double volume_mm3, double density_g_cm3);

}  // namespace trolvin
