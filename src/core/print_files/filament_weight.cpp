/*
 * Turns a length or volume of filament into grams: 1000 mm at 1.75 mm is about 2405 mm³, so 2.98 g
 * at 1.24 g/cm³.
 */
#include "core/print_files/filament_weight.h"

#include <numbers>

namespace trolvin {

double grams_from_length(double length_mm, double diameter_mm, double density_g_cm3) {
    const double radius_mm = diameter_mm / 2.0;
    return grams_from_volume(std::numbers::pi * radius_mm * radius_mm * length_mm, density_g_cm3);
}

double grams_from_volume(double volume_mm3, double density_g_cm3) { return volume_mm3 / 1000.0 * density_g_cm3; }

}  // namespace trolvin
