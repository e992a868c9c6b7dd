/*
 * Reduces a material name to its family and looks up a typical density for it. The name is
 * normalised first, then cut down step by step, and the remaining word is replaced if it is an
 * alias. The densities are keyed by the resulting upper-case family, so other spellings have to
 * pass through material_family before the lookup.
 */
#include "core/print_files/material_family.h"

#include <array>

#include "core/print_files/material_names.h"

namespace trolvin {

namespace {

struct Density {
    std::string_view family;
    double g_cm3;
};

constexpr double kPlaDensity = 1.24;

constexpr std::array kDensities = {
    Density{"PLA", kPlaDensity}, Density{"PETG", 1.27}, Density{"ABS", 1.04}, Density{"ASA", 1.07},
    Density{"TPU", 1.21},        Density{"TPE", 1.20},  Density{"PA", 1.14},  Density{"PC", 1.20},
    Density{"PVA", 1.23},        Density{"HIPS", 1.04}, Density{"PP", 0.90},  Density{"PVB", 1.08},
    Density{"PEEK", 1.30},
};

struct Alias {
    std::string_view name;
    std::string_view family;
};

// Names of slicer profiles for a family that do not start with its own name.
constexpr std::array kAliases = {
    Alias{"FLEX", "TPU"},
    Alias{"NYLON", "PA"},
    Alias{"PET", "PETG"},
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// "PA12" -> "PA", "TPU95A" -> "TPU": letters, then digits and at most one
// letter of a Shore scale. A name that is all digits or has none stays.
std::string_view without_grade(std::string_view word) {
    // For "TPU95A" the last letter follows a digit, so end drops from 6 to 5; positions 3 and 4
    // are digits and "TPU" is left. In "PA6X2" the X stands among the digits, so the word stays
    // whole.
    std::size_t end = word.size();
    if (end > 0 && !is_digit(word[end - 1]) && end > 1 && is_digit(word[end - 2])) --end;
    const std::size_t letters_end = word.find_first_of("0123456789");
    if (letters_end == std::string_view::npos || letters_end == 0) return word;
    for (std::size_t i = letters_end; i < end; ++i) {
        if (!is_digit(word[i])) return word;
    }
    return word.substr(0, letters_end);
}

}  // namespace

std::string material_family(std::string_view material) {
    const std::string normalised = normalised_material(material);
    // A view into normalised, which must outlive it; the result is copied out.
    std::string_view word = normalised;
    word = word.substr(0, word.find(' '));
    while (!word.empty() && word.back() == '+') word.remove_suffix(1);
    // A dash at the very start is left alone, as cutting there would leave nothing.
    if (const auto dash = word.find('-'); dash != std::string_view::npos && dash > 0) word = word.substr(0, dash);
    word = without_grade(word);
    // Aliases come last so that they also match shortened words: "PET-CF" becomes "PET" and then
    // "PETG", "NYLON12" becomes "NYLON" and then "PA".
    for (const Alias& alias : kAliases) {
        if (alias.name == word) return std::string(alias.family);
    }
    return std::string(word);
}

std::optional<double> family_density(std::string_view family) {
    for (const Density& entry : kDensities) {
        if (entry.family == family) return entry.g_cm3;
    }
    return std::nullopt;
}

double typical_density(std::optional<std::string_view> material) {
    if (!material) return kPlaDensity;
    return family_density(material_family(*material)).value_or(kPlaDensity);
}

}  // namespace trolvin
