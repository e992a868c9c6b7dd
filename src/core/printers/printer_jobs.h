#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "core/print_files/print_file_summary.h"
#include "core/printers/printer_job.h"
#include "core/printers/printer_job_grams.h"
#include "core/support/app_context.h"
#include "core/support/result.h"
#include "core/usage/print_record.h"

namespace trolvin {

// A job seen running, kept under its key (printer, task, start) with its
// context; seen again, its context is brought up to date. A job already
// recorded is left alone.
Result<void> note_job_started(const AppContext& app, std::uint64_t printer_id, const JobKey& key,
                              const JobContext& context);

// A job of the printer under `task` whose start lies within `tolerance_s` of
// `started`, the nearest: for a host that tells a job's start only as the
// time it has printed, which each process turns into a slightly other start.
struct KnownJob {
    JobKey key;
    bool recorded = false;

    bool operator==(const KnownJob&) const = default;
};
Result<std::optional<KnownJob>> job_started_near(const AppContext& app, std::uint64_t printer_id,
                                                 const std::string& task, std::int64_t started,
                                                 std::int64_t tolerance_s);

// The context of a job that was seen running and is not recorded yet.
Result<std::optional<JobContext>> pending_job(const AppContext& app, std::uint64_t printer_id, const JobKey& key);

// The jobs of a printer seen running and not recorded yet, oldest first.
Result<std::vector<JobKey>> pending_jobs(const AppContext& app, std::uint64_t printer_id);

// Where a host's own history of jobs is new to the inventory (seconds since
// the epoch): the start of the last job recorded from the printer, else the
// moment the printer was added; what started before is not the inventory's.
Result<std::int64_t> history_since(const AppContext& app, std::uint64_t printer_id);

// The key of the latest job of `task` seen running and not recorded yet: a
// host that gives no start of its own finds the job it follows again after a
// restart of the link.
Result<std::optional<JobKey>> pending_job_key(const AppContext& app, std::uint64_t printer_id, std::string_view task);

// Records the ended job as a print through the same code as `record_print`,
// in one transaction with its job key: the usages from `file` (the plate the
// job printed) or, without it, from the tagged trays' remain; none when
// neither tells. nullopt when the job is not pending (recorded already by
// this or another process, or never seen running).
Result<std::optional<Print>> record_job(const AppContext& app, std::uint64_t printer_id, const JobEnd& end,
                                        const std::optional<PrintFileSummary>& file);

// The same for a host that reports a job's filament per tool (Moonraker,
// OctoPrint, PrusaLink): `grams_of` works out each tool's grams from the
// spools loaded when the job ends, and each goes to the spool in that slot.
using ToolGramsOf = std::function<std::vector<ToolGrams>(const ToolFilaments&)>;
Result<std::optional<Print>> record_job_by_tool(const AppContext& app, std::uint64_t printer_id, const JobEnd& end,
                                                const ToolGramsOf& grams_of);

}  // namespace trolvin
