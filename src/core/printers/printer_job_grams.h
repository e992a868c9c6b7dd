#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/print_files/filament_weight.h"
#include "core/printers/moonraker_messages.h"
#include "core/printers/octoprint_messages.h"

namespace trolvin {

// Grams a job drew through one tool (its slot).
struct ToolGrams {
    std::uint32_t tool = 0;
    double grams = 0;

    bool operator==(const ToolGrams&) const = default;
};

// The spool loaded in a tool, as far as the weight of a length needs it.
struct ToolFilament {
    double diameter_mm = kDefaultFilamentDiameterMm;
    std::optional<std::string> material{};
};

using ToolFilaments = std::map<std::uint32_t, ToolFilament>;

// The share of a job's file that was printed: all of it when done, else
// `printed` ÷ `planned`, within 0–1 (nothing when nothing was planned).
double printed_share(std::string_view status, double printed, double planned);

// A Moonraker job's end: the metadata's grams (per extruder where the slicer
// wrote them, else the total on the first) × the share of `filament_total`
// used; without grams in the metadata, the used length with each tool's spool
// (its diameter and its family's density; the file's material without one).
std::vector<ToolGrams> moonraker_job_grams(const std::optional<MoonrakerMetadata>& metadata, double filament_used_mm,
                                           std::string_view status, const ToolFilaments& tools);

// An OctoPrint job's end: each tool's length × its spool's cross-section ×
// its family's density, or its volume × the density; × completion (percent)
// when it did not finish.
std::vector<ToolGrams> octoprint_job_grams(const std::vector<OctoPrintToolFilament>& filament,
                                           std::optional<double> completion_percent, std::string_view status,
                                           const ToolFilaments& tools);

// A PrusaLink job's end: the summary's grams per tool × progress (percent)
// when it did not finish.
std::vector<ToolGrams> prusalink_job_grams(const std::vector<double>& grams, double progress_percent,
                                           std::string_view status);

}  // namespace trolvin
