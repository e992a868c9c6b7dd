#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/printers/octoprint_messages.h"
#include "core/printers/printer_job.h"
#include "core/printers/printer_state.h"

namespace trolvin {

// OctoPrint tells a job's start only as the time it has printed: two
// processes estimating it from that stay this close.
inline constexpr std::int64_t kOctoPrintStartToleranceS = 30;
// Without its event, a job that stopped printing ends after this long.
inline constexpr std::int64_t kOctoPrintEventGraceS = 10;

// A job's end with what its grams need: each tool's filament of the file and
// the completion (percent) last seen.
struct OctoPrintJobEnded {
    JobEnd end;
    std::vector<OctoPrintToolFilament> filament;
    std::optional<double> completion;
};

using OctoPrintJobEvent = std::variant<JobStarted, OctoPrintJobEnded>;

// Follows the jobs of one OctoPrint: a job is its file's path and its start;
// it ends with the event PrintDone, PrintFailed or PrintCancelled, or, where
// no event can come (polling, an outage), when the state leaves printing:
// an error → "failed", "Cancelling" seen → "cancelled", complete → "done",
// back to "Operational" part-way → "cancelled", any other state → "failed".
class OctoPrintJobTracker {
public:
    // A state: the answer of `GET /api/job` or a push `current`/`history`;
    // `now` in seconds since the epoch. `ends_from_state`: a job no longer
    // printing ends here (polling, the first state after connecting); else
    // its event ends it, or the state after `kOctoPrintEventGraceS`.
    std::vector<OctoPrintJobEvent> feed(const OctoPrintJob& job, std::int64_t now, bool ends_from_state);
    std::vector<OctoPrintJobEvent> feed(const OctoPrintJobEnd& end, std::int64_t now);

    // The store knows the job just started under `key` (seen by another
    // process first), and whether it is recorded already.
    void known_as(const JobKey& key, bool recorded);

    // In whole percents and minutes.
    std::optional<LiveJob> live_job() const;

private:
    struct Running {
        JobKey key;
        std::string name;
        OctoPrintJob last;
        bool cancelling = false;
        std::optional<std::int64_t> idle_since;
    };

    OctoPrintJobEnded ended(std::string status, std::optional<double> completion, std::int64_t now);

    std::optional<Running> running_;
    std::optional<JobKey> ended_;
};

}  // namespace trolvin
