#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/support/result.h"

namespace trolvin {

// One tool's filament of the job's file, as OctoPrint's analysis gives it.
struct OctoPrintToolFilament {
    std::uint32_t tool = 0;  // "tool0" → 0
    std::optional<double> length_mm{};
    std::optional<double> volume_cm3{};

    bool operator==(const OctoPrintToolFilament&) const = default;
};

// The job as `GET /api/job` (or the push messages "current" and "history") describe it.
struct OctoPrintJob {
    std::optional<std::string> file_name{};
    std::optional<std::string> file_path{};
    std::vector<OctoPrintToolFilament> filament{};
    std::optional<double> completion{};  // percent, 0–100
    std::optional<double> print_time_s{};
    std::optional<double> print_time_left_s{};
    std::string state{};  // "Operational", "Printing", "Paused" …

    bool operator==(const OctoPrintJob&) const = default;
};

Result<OctoPrintJob> decode_octoprint_job(std::string_view text);

// The end of a print pushed as an event: `PrintDone`, `PrintFailed` or `PrintCancelled`.
struct OctoPrintJobEnd {
    std::string status{};  // "done", "failed", "cancelled"
    std::string name{};
    std::string path{};
    std::optional<double> time_s{};  // how long it printed

    bool operator==(const OctoPrintJobEnd&) const = default;
};

// The session no longer holds: a new (passive) login is needed.
struct OctoPrintReauthRequired {
    bool operator==(const OctoPrintReauthRequired&) const = default;
};

struct OctoPrintOtherMessage {
    bool operator==(const OctoPrintOtherMessage&) const = default;
};

// One message of the raw websocket `/sockjs/websocket`.
using OctoPrintPush = std::variant<OctoPrintJobEnd, OctoPrintJob, OctoPrintReauthRequired, OctoPrintOtherMessage>;

Result<OctoPrintPush> decode_octoprint_push(std::string_view text);

// The answer to the passive login `POST /api/login`: what `{"auth": "name:session"}` needs.
struct OctoPrintLogin {
    std::string name{};
    std::string session{};
};

Result<OctoPrintLogin> decode_octoprint_login(std::string_view text);

}  // namespace trolvin
