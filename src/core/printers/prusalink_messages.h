#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/support/result.h"

namespace trolvin {

inline constexpr std::string_view kPrusaLinkStatusPath = "/api/v1/status";
inline constexpr std::string_view kPrusaLinkJobPath = "/api/v1/job";

// An answer of `GET path` that is not what the documents describe as a whole
// (its HTTP status, its size), in the words the decoders use.
std::string prusalink_unexpected(std::string_view path, std::string_view why);

// `GET /api/v1/status`: the printer's state and, while there is one, its job.
struct PrusaLinkStatus {
    std::string state{};  // "IDLE", "BUSY", "PRINTING", "PAUSED", "FINISHED", "STOPPED", "ERROR", "ATTENTION", "READY"
    std::optional<std::int64_t> job_id{};
    std::optional<double> progress{};  // percent, 0–100
    std::optional<double> time_remaining_s{};
    std::optional<double> time_printing_s{};

    bool operator==(const PrusaLinkStatus&) const = default;
};

Result<PrusaLinkStatus> decode_prusalink_status(std::string_view text);

// `GET /api/v1/job`: the job with its file and the G-code's summary.
struct PrusaLinkJob {
    std::int64_t id = 0;
    std::string state{};
    double progress = 0;  // percent, 0–100
    std::optional<double> time_printing_s{};
    std::string file_name{};     // display_name, else name
    std::vector<double> grams{};  // "filament used [g] per tool", else "filament used [g]"
    std::vector<std::string> filament_types{};  // "filament_type per tool", else "filament_type"

    bool operator==(const PrusaLinkJob&) const = default;
};

Result<PrusaLinkJob> decode_prusalink_job(std::string_view text);

// How a job ended, as a print's status, when the state left PRINTING for this
// one; nullopt for any state that does not end a job.
std::optional<std::string> prusalink_end_status(std::string_view state);

}  // namespace trolvin
