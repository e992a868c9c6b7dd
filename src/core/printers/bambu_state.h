#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/printers/bambu_report.h"
#include "core/printers/printer_job.h"
#include "core/printers/printer_state.h"

namespace trolvin {

// A Bambu printer's state as the reports so far make it up: the full report
// (pushall) and the changes that follow, merged member by member.
struct BambuPrinterView {
    std::optional<std::string> gcode_state;
    std::optional<std::string> gcode_file;
    std::optional<std::string> subtask_name;
    std::optional<std::string> task_id;
    std::optional<std::int64_t> gcode_start_time;
    std::optional<std::uint32_t> mc_percent;
    std::optional<std::uint32_t> mc_remaining_time;
    std::optional<std::uint32_t> layer_num;
    std::optional<std::uint32_t> total_layer_num;
    std::map<std::uint32_t, BambuTray> trays;
};

void merge_report(BambuPrinterView& view, const BambuReport& report);

// The events a report leads to.
using JobEvent = std::variant<JobStarted, JobEnd>;

// Follows one printer's jobs through its reports. A job's start is announced
// again whenever its context grows (the start command's echo, a stop), so the
// store always holds the latest; an end is announced once per job as long as
// the printer shows it, also to a tracker that never saw the job run.
class BambuJobTracker {
public:
    // `now`: seconds since the epoch when the report arrived.
    std::vector<JobEvent> feed(const BambuReport& report, std::int64_t now);

    const BambuPrinterView& view() const { return view_; }
    // The link state's job and trays, as `store_link_state` takes them.
    std::optional<LiveJob> live_job() const;
    std::vector<ReportedTray> reported_trays() const;

private:
    std::optional<JobKey> current_key() const;
    std::map<std::uint32_t, std::uint32_t> tagged_remain() const;

    BambuPrinterView view_;
    std::optional<JobKey> running_;
    JobContext context_;
    // The start command's echo comes before the job's key is known.
    std::optional<JobContext> announced_;
    std::optional<JobKey> ended_;
};

}  // namespace trolvin
