/*
 * Estimates filament weight in two independent steps: a material name gives a density, and length,
 * diameter and density give grams. A missing or unknown material falls back to the PLA value, so
 * there is always a density to calculate with.
 */
#include "core/print_files/filament_weight.h"

#include <array>
#include <numbers>
#include <string>

#include "core/print_files/material_names.h"

namespace trolvin {

namespace {

struct Density {
    std::string_view family;
    double g_cm3;
};

constexpr double kPlaDensity = 1.24;

// Typical values of common filaments; the estimate is marked as such wherever it is shown.
constexpr std::array kDensities = {
    Density{"PLA", kPlaDensity}, Density{"PETG", 1.27}, Density{"PET", 1.38}, Density{"ABS", 1.04},
    Density{"ASA", 1.07},        Density{"TPU", 1.21},  Density{"TPE", 1.20}, Density{"PA", 1.14},
    Density{"PA6", 1.14},        Density{"PA12", 1.01}, Density{"PC", 1.20},  Density{"PVA", 1.23},
    Density{"HIPS", 1.04},       Density{"PP", 0.90},   Density{"PVB", 1.08}, Density{"PEEK", 1.30},
};

// Compares whole names, case included, so "PA" does not match "PA6".
std::optional<double> density_of(std::string_view family) {
    for (const Density& entry : kDensities) {
        if (entry.family == family) return entry.g_cm3;
    }
    return std::nullopt;
}

}  // namespace

double typical_density(std::optional<std::string_view> material) {
    if (!material) return kPlaDensity;
    const std::string family = material_family(*material);
    if (auto density = density_of(family)) return *density;
    // Tries the part before the first dash only after the full name failed: a family "PA6-CF" is
    // looked up again as "PA6" and gives 1.14.
    if (const auto dash = family.find('-'); dash != std::string::npos) {
        if (auto density = density_of(std::string_view(family).substr(0, dash))) return *density;
    }
    return kPlaDensity;
}

double grams_from_length(double length_mm, double diameter_mm, double density_g_cm3) {
    const double radius_mm = diameter_mm / 2.0;
    // Volume of a cylinder, with 1000 mm³ to the cm³. One metre at 1.75 mm is about 2.405 cm³, or
    // 2.98 g at 1.24.
    const double volume_cm3 = std::numbers::pi * radius_mm * radius_mm * length_mm / 1000.0;
    return volume_cm3 * density_g_cm3;
}

}  // namespace trolvin
