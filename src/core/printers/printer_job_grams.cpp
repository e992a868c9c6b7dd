/*
 * Works out the grams each tool used in a job from what the three kinds of host report. A planned
 * figure is scaled by `printed_share`, which is 1 for "done" and otherwise the progress made.
 * Lengths and volumes become grams through the diameter and material of the spool in the tool,
 * with defaults where these are unknown. Every figure passes through `add`, so a tool without a
 * positive, finite weight doesn't appear in the result.
 */
#include "core/printers/printer_job_grams.h"

#include <algorithm>
#include <cmath>

#include "core/print_files/material_family.h"

namespace trolvin {

namespace {

ToolFilament filament_in(const ToolFilaments& tools, std::uint32_t tool, std::optional<std::string> file_material) {
    if (const auto it = tools.find(tool); it != tools.end()) {
        ToolFilament loaded = it->second;
        // Written as a negation so that NaN is caught too; infinity needs its own test. Either way
        // the default diameter stands in.
        if (!(loaded.diameter_mm > 0) || !std::isfinite(loaded.diameter_mm)) loaded.diameter_mm = kDefaultFilamentDiameterMm;
        // The spool's own material wins; the file's is used when the spool names none.
        if (!loaded.material) loaded.material = std::move(file_material);
        return loaded;
    }
    return ToolFilament{.material = std::move(file_material)};
}

void add(std::vector<ToolGrams>& grams, std::uint32_t tool, double figure) {
    if (figure > 0 && std::isfinite(figure)) grams.push_back({tool, figure});
}

}  // namespace

double printed_share(std::string_view status, double printed, double planned) {
    if (status == "done") return 1.0;
    // Without a usable plan or progress the share is 0, so an unfinished job then books nothing.
    if (!(planned > 0) || !std::isfinite(printed) || !std::isfinite(planned)) return 0.0;
    return std::clamp(printed / planned, 0.0, 1.0);
}

std::vector<ToolGrams> moonraker_job_grams(const std::optional<MoonrakerMetadata>& metadata, double filament_used_mm,
                                           std::string_view status, const ToolFilaments& tools) {
    std::vector<ToolGrams> grams;
    const bool weighed = metadata && (!metadata->filament_weights_g.empty() || metadata->filament_weight_total_g);
    // Grams of the whole file can be prorated only against its whole length.
    const bool prorated = status == "done" || (metadata && metadata->filament_total_mm.value_or(0) > 0);
    if (weighed && prorated) {
        // For weights of 10 g and 5 g, with 2000 mm used of 4000 mm and a job that is not "done",
        // the share is 0.5 and the tools get 5 g and 2.5 g. A "done" job gets the full weights
        // even when the total length is missing.
        const double share = printed_share(status, filament_used_mm, metadata->filament_total_mm.value_or(0));
        if (!metadata->filament_weights_g.empty()) {
            for (std::size_t tool = 0; tool < metadata->filament_weights_g.size(); ++tool) {
                add(grams, static_cast<std::uint32_t>(tool), metadata->filament_weights_g[tool] * share);
            }
        } else {
            // The total is present here: `weighed` holds and the list per tool is empty.
            add(grams, 0, *metadata->filament_weight_total_g * share);
        }
        return grams;
    }
    // Klipper counts the length of every extruder together: it goes to the first.
    std::optional<std::string> file_material;
    if (metadata && !metadata->filament_types.empty()) file_material = metadata->filament_types.front();
    const ToolFilament loaded = filament_in(tools, 0, file_material);
    // No share is applied, as the length is what was really used and not the plan.
    add(grams, 0, grams_from_length(filament_used_mm, loaded.diameter_mm, typical_density(loaded.material)));
    return grams;
}

std::vector<ToolGrams> octoprint_job_grams(const std::vector<OctoPrintToolFilament>& filament,
                                           std::optional<double> completion_percent, std::string_view status,
                                           const ToolFilaments& tools) {
    // A missing completion counts as 0 percent, so an unfinished job without one yields no grams.
    const double share = printed_share(status, completion_percent.value_or(0), 100.0);
    std::vector<ToolGrams> grams;
    for (const OctoPrintToolFilament& used : filament) {
        const ToolFilament loaded = filament_in(tools, used.tool, std::nullopt);
        const double density = typical_density(loaded.material);
        // The length is preferred when both are given; a tool with neither is skipped.
        if (used.length_mm) {
            add(grams, used.tool, grams_from_length(*used.length_mm, loaded.diameter_mm, density) * share);
        } else if (used.volume_cm3) {
            // 10 cm³ at a density of 1.25 and 40 percent completion gives 5 g.
            add(grams, used.tool, *used.volume_cm3 * density * share);
        }
    }
    return grams;
}

std::vector<ToolGrams> prusalink_job_grams(const std::vector<double>& grams, double progress_percent,
                                           std::string_view status) {
    const double share = printed_share(status, progress_percent, 100.0);
    std::vector<ToolGrams> used;
    // The position in the list is the tool number, so a dropped zero doesn't shift the tools after
    // it.
    for (std::size_t tool = 0; tool < grams.size(); ++tool) add(used, static_cast<std::uint32_t>(tool), grams[tool] * share);
    return used;
}

}  // namespace trolvin
