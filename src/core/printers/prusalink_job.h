#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/printers/printer_job.h"
#include "core/printers/printer_state.h"
#include "core/printers/prusalink_messages.h"

namespace trolvin {

// A PrusaLink host numbers its jobs but gives no start. A job's task is its
// number and its file ("297 boat.bgcode"), so that a count begun anew after
// a reset still tells two jobs apart; its start is the moment it began as
// first seen (now less the time it has printed), kept with the pending job.
std::string prusalink_task(const PrusaLinkJob& job);
JobKey prusalink_job_key(const PrusaLinkJob& job, std::int64_t now);

// What is noted at the start: the print's name is the file's without its
// G-code extension.
JobContext prusalink_job_context(const PrusaLinkJob& job);

// The job shown while the printer has one under way; nullopt when none runs.
std::optional<LiveJob> prusalink_live_job(const PrusaLinkStatus& status, std::string_view name);

// The end of the job the host's job answer describes, in FINISHED, STOPPED or
// ERROR; nullopt while it runs.
std::optional<JobEnd> prusalink_job_end(const PrusaLinkJob& job, const JobKey& key, std::int64_t now);

// A job under way (printing, paused, waiting for the user): its end is
// looked for every 5 s; an idle printer is asked every 60 s.
bool prusalink_job_under_way(const PrusaLinkStatus& status);
unsigned prusalink_poll_seconds(const PrusaLinkStatus& status);

}  // namespace trolvin
