#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/json/json_strict.h"
#include "core/support/result.h"

namespace trolvin {

// The subscribed objects' members as far as a message carries them (an update
// names only what changed).
struct MoonrakerStatus {
    std::optional<std::string> state{};  // print_stats: "standby", "printing", "paused", "complete", "cancelled", "error"
    std::optional<std::string> filename{};
    std::optional<double> filament_used_mm{};
    std::optional<double> print_duration_s{};
    std::optional<double> total_duration_s{};
    std::optional<double> progress{};  // virtual_sdcard, 0–1

    bool operator==(const MoonrakerStatus&) const = default;
};

// The answer to one of our requests, by its id: its result, or the host's error text.
struct MoonrakerReply {
    std::int64_t id = 0;
    Json result{};
    std::optional<std::string> error{};
    std::optional<std::int64_t> error_code{};  // 401, 403: the key was refused

    bool operator==(const MoonrakerReply&) const = default;
};

// Any other notification (gcode responses, file list changes, Klippy ready
// again after a restart …), by its method.
struct MoonrakerOtherMessage {
    std::string method{};

    bool operator==(const MoonrakerOtherMessage&) const = default;
};

using MoonrakerMessage = std::variant<MoonrakerStatus, MoonrakerReply, MoonrakerOtherMessage>;

// One JSON-RPC 2.0 message of the websocket: `notify_status_update` decoded,
// a reply kept for the decoder of the request it answers.
Result<MoonrakerMessage> decode_moonraker_message(std::string_view text);

// The result of `printer.objects.subscribe` (or `printer.objects.query`): the full status.
Result<MoonrakerStatus> decode_moonraker_subscribed(const Json& result);

// What `server.files.metadata` says of a file's filament.
struct MoonrakerMetadata {
    std::optional<double> filament_total_mm{};
    std::optional<double> filament_weight_total_g{};
    std::vector<double> filament_weights_g{};  // per extruder, where the slicer wrote them
    std::vector<std::string> filament_types{};  // per extruder, from "PLA;PETG"
    std::vector<std::string> filament_colors{};

    bool operator==(const MoonrakerMetadata&) const = default;
};

Result<MoonrakerMetadata> decode_moonraker_metadata(const Json& result);

// One job of `server.history.list` or `server.history.get_job`.
struct MoonrakerHistoryJob {
    std::string job_id{};
    std::string filename{};
    std::string status{};  // "completed", "cancelled", "error", "in_progress" …
    std::optional<double> start_time{};  // seconds since the epoch
    std::optional<double> end_time{};
    double filament_used_mm = 0;
    double print_duration_s = 0;
    std::optional<MoonrakerMetadata> metadata{};

    bool operator==(const MoonrakerHistoryJob&) const = default;
};

inline constexpr std::size_t kMaxMoonrakerHistoryJobs = 1000;

Result<std::vector<MoonrakerHistoryJob>> decode_moonraker_history_list(const Json& result);
Result<MoonrakerHistoryJob> decode_moonraker_history_job(const Json& result);

// How a job ended, as a print's status: "done", "failed", "cancelled"; nullopt
// while it runs (or before it started). Takes print_stats' states and history's.
std::optional<std::string> moonraker_end_status(std::string_view state);

}  // namespace trolvin
