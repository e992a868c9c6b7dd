/*
 * Checks, from tables of names, which family a material name is reduced to and which density is
 * then used for estimates. Both loops trace the name, so a failing row can be told from the
 * others.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/print_files/material_family.h"

namespace trolvin::testing {
namespace {

TEST(MaterialFamily, SlicerNamesBelongToTheirFamily) {
    // The name before the suffix decides: "PA6-GF" gives PA, while "-CF" has nothing before its
    // suffix and stays as it is.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"PLA", "PLA"},       {"pla+", "PLA"},        {"PLA Basic", "PLA"},    {"PLA-CF", "PLA"},
        {"FLEX", "TPU"},      {"TPU98A", "TPU"},      {"TPU95A", "TPU"},       {"TPU93A", "TPU"},
        {"TPU 95A HF", "TPU"}, {"PA", "PA"},          {"NYLON", "PA"},         {"Nylon", "PA"},
        {"PA-CF", "PA"},      {"PA12", "PA"},         {"PA6-GF", "PA"},        {"PET", "PETG"},
        {"PETG", "PETG"},     {"PETG-CF", "PETG"},    {"PETG HF", "PETG"},     {"ASA-CF", "ASA"},
        {"PC", "PC"},         {"PVA", "PVA"},         {"HIPS", "HIPS"},        {"ABS", "ABS"},
        // Names that are no family stay as they are; nothing stays nothing.
        {"95A", "95A"},       {"-CF", "-CF"},         {"  ", ""},
    };
    for (const auto& [name, family] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(material_family(name), family);
    }
}

TEST(MaterialFamily, EstimatesUseTheFamilysTypicalDensity) {
    const std::vector<std::pair<std::optional<std::string>, double>> cases = {
        {"FLEX", 1.21},   {"TPU98A", 1.21}, {"NYLON", 1.14}, {"PA-CF", 1.14}, {"PA12", 1.14},
        {"PET", 1.27},    {"PETG-CF", 1.27}, {"PLA-CF", 1.24}, {"ASA-CF", 1.07}, {"PC", 1.20},
        {"PVA", 1.23},    {"HIPS", 1.04},   {"WOOD", 1.24},  {std::nullopt, 1.24},
    };
    for (const auto& [name, density] : cases) {
        SCOPED_TRACE(name.value_or("no material"));
        EXPECT_EQ(typical_density(name), density);
    }
    // Looking up a family directly has no fallback: WOOD gives nothing here, while typical_density
    // above answers 1.24 for it, the same as for a missing material.
    EXPECT_EQ(family_density("TPU"), 1.21);
    EXPECT_EQ(family_density("WOOD"), std::nullopt);
}

}  // namespace
}  // namespace trolvin::testing
