/*
 * Turns the raw figures of a print file into the summary that is shown. combine_plates first
 * merges several plates into one set of figures, and summarise then checks, rounds and completes
 * them slot by slot. Both go by the same test of use: a weight, length or volume above zero. A
 * missing figure stays an empty optional throughout, so it is not mistaken for zero.
 */
#include "core/print_files/print_figures.h"

#include <cmath>

#include "core/print_files/color_difference.h"
#include "core/print_files/filament_weight.h"
#include "core/print_files/material_family.h"
#include "core/print_files/print_file_errors.h"
#include "core/support/rounding.h"
#include "core/support/text_keys.h"

namespace trolvin {

namespace {

// Zero, negative and NaN values all count as not given.
bool positive(const std::optional<double>& value) { return value && *value > 0; }

bool used(const SlotFigures& slot) {
    return positive(slot.grams) || positive(slot.length_mm) || positive(slot.volume_mm3);
}

// A figure of a combined slot: the sum while every plate gave one.
template <typename T>
void add_figure(std::optional<T>& total, const std::optional<T>& value, bool first) {
    // The flag tells a total not yet begun from one already lost. With 10 g, none and 5 g the
    // second plate clears the total, and the third cannot bring it back as 5 g.
    if (first) {
        total = value;
    } else if (total && value) {
        *total += *value;
    } else {
        total.reset();
    }
}

std::optional<std::string> non_blank(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::string trimmed = trim_white_space(*text);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

// A figure to the hundredth, as it is shown; one that rounds to zero is none.
std::optional<double> to_hundredths(const std::optional<double>& value) {
    if (!positive(value)) return std::nullopt;
    const double rounded = round_to_hundredths(*value);
    return rounded > 0 ? std::optional<double>(rounded) : std::nullopt;
}

}  // namespace

// A volume alone counts as usage too.
bool PrintFigures::has_usage() const {
    for (const auto& [slot, figures] : slots) {
        if (used(figures)) return true;
    }
    return false;
}

PrintFigures combine_plates(const std::vector<PrintFigures>& plates) {
    std::vector<const PrintFigures*> used_plates;
    for (const PrintFigures& plate : plates) {
        if (plate.has_usage()) used_plates.push_back(&plate);
    }
    // A single used plate is returned whole, name included. With several the name stays empty and
    // summarise falls back to its own; with none the result has no slots.
    if (used_plates.size() == 1) return *used_plates.front();

    PrintFigures combined;
    bool first_plate = true;
    for (const PrintFigures* plate : used_plates) {
        add_figure(combined.duration_s, plate->duration_s, first_plate);
        first_plate = false;
        for (const auto& [slot, figures] : plate->slots) {
            if (!used(figures)) continue;
            // Has to be asked before operator[] below, which inserts the slot.
            const bool first_use = !combined.slots.contains(slot);
            SlotFigures& total = combined.slots[slot];
            add_figure(total.grams, figures.grams, first_use);
            add_figure(total.length_mm, figures.length_mm, first_use);
            add_figure(total.volume_mm3, figures.volume_mm3, first_use);
            // What describes the filament comes from the first plate that uses the slot; later
            // plates only add amounts.
            if (first_use) {
                total.material = figures.material;
                total.color = figures.color;
                total.density_g_cm3 = figures.density_g_cm3;
                total.diameter_mm = figures.diameter_mm;
            }
        }
    }
    return combined;
}

std::expected<PrintFileSummary, std::string> summarise(const PrintFigures& figures,
                                                       std::string_view fallback_name) {
    PrintFileSummary summary;
    summary.name = non_blank(figures.name).value_or(std::string(fallback_name));
    // A negative time is dropped, while zero is kept.
    if (figures.duration_s && *figures.duration_s >= 0) summary.duration_s = figures.duration_s;

    for (const auto& [slot, slot_figures] : figures.slots) {
        if (slot == 0 || !used(slot_figures)) continue;
        PrintFilament filament;
        filament.slot = slot;
        filament.material = non_blank(slot_figures.material);
        if (slot_figures.color) {
            // A colour that cannot be parsed leaves the field empty and does not fail the file.
            if (auto rgb = parse_hex_color(*slot_figures.color)) filament.color = hex_text(*rgb);
        }
        filament.grams = to_hundredths(slot_figures.grams);
        filament.length_mm = to_hundredths(slot_figures.length_mm);
        // Tests the rounded weight, so a stated 0.004 g also leads to an estimate.
        if (!filament.grams) {
            const double density = positive(slot_figures.density_g_cm3) ? *slot_figures.density_g_cm3
                                                                        : typical_density(filament.material);
            std::optional<double> estimate;
            // Volume goes first because it needs no diameter. From length, 1000 mm of 1.75 mm
            // filament at 1.24 g/cm³ is about 2.98 g.
            if (positive(slot_figures.volume_mm3)) {
                estimate = grams_from_volume(*slot_figures.volume_mm3, density);
            } else if (positive(slot_figures.length_mm)) {
                const double diameter = positive(slot_figures.diameter_mm) ? *slot_figures.diameter_mm
                                                                           : kDefaultFilamentDiameterMm;
                estimate = grams_from_length(*slot_figures.length_mm, diameter, density);
            }
            // Without volume or length the estimate is still empty here, and the slot is dropped
            // below.
            filament.grams = to_hundredths(estimate);
            filament.grams_estimated = true;
        }
        // Less than a hundredth of a gram is no usage to record.
        if (!filament.grams) continue;
        summary.filaments.push_back(std::move(filament));
    }
    // Also reached when slots were used but each came to less than a hundredth of a gram.
    if (summary.filaments.empty()) return std::unexpected(std::string(kNoUsageFound));
    return summary;
}

}  // namespace trolvin
