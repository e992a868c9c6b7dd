#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/support/result.h"

namespace trolvin {

// One tray as a Bambu printer reports it: AMS unit × 4 + tray, or 254 for
// the external holder. A tray reported with its id alone is empty.
struct BambuTray {
    std::uint32_t slot = 0;
    bool empty = true;
    std::string type;       // tray_type: "PLA"
    std::string sub_brand;  // tray_sub_brands: "PLA Basic"
    std::string color;      // "#RRGGBB", from tray_color
    std::optional<std::uint32_t> remain;  // percent; the printer's -1 "unknown" is none
    std::string uuid;       // tray_uuid; all zeros (no tag) is empty

    bool operator==(const BambuTray&) const = default;
};

// What one message on `device/{serial}/report` says under "print"; each
// member is set only when the message carries it (P1 printers send changes only).
struct BambuReport {
    std::optional<std::string> command;  // "push_status", "project_file", "stop" …
    std::optional<std::string> gcode_state;
    std::optional<std::string> gcode_file;
    std::optional<std::string> subtask_name;
    std::optional<std::string> task_id;
    std::optional<std::int64_t> gcode_start_time;  // seconds since the epoch
    std::optional<std::uint32_t> mc_percent;
    std::optional<std::uint32_t> mc_remaining_time;  // minutes
    std::optional<std::uint32_t> layer_num;
    std::optional<std::uint32_t> total_layer_num;
    // The trays the message lists (an AMS list or the external holder).
    std::vector<BambuTray> trays;
    // The echo of a start command (`project_file`): the plate and the tray per filament.
    std::optional<std::string> param;
    std::optional<std::vector<std::int32_t>> ams_mapping;
    std::optional<std::string> url;

    bool operator==(const BambuReport&) const = default;
};

// Bounds on what a printer may send; far beyond any real report.
inline constexpr std::size_t kMaxBambuReportBytes = 1 << 20;
inline constexpr std::size_t kMaxBambuReportDepth = 16;

// Decodes one report strictly: a known key of the wrong kind or out of its
// range is an error naming it; unknown keys are left alone. A message without
// a "print" object (version answers, other topics' echoes) is nullopt.
Result<std::optional<BambuReport>> decode_bambu_report(std::string_view payload);

}  // namespace trolvin
