#include "core/printers/octoprint_jobs.h"

#include <cmath>
#include <cstdlib>

namespace trolvin {

namespace {

// OctoPrint's state texts ("Printing from SD", "Offline after error", "Error: …").
bool is_printing(const std::string& state) {
    for (const char* active : {"Printing", "Paused", "Pausing", "Resuming", "Cancelling", "Finishing", "Starting"}) {
        if (state.starts_with(active)) return true;
    }
    return false;
}

bool is_error(const std::string& state) {
    return state.starts_with("Error") || state.find("error") != std::string::npos ||
           state.find("Error") != std::string::npos;
}

std::string live_status(const std::string& state) {
    if (state.starts_with("Paus")) return "paused";
    if (state.starts_with("Starting")) return "preparing";
    return "running";
}

// The file's path names the job; a file without a path is its name.
std::optional<std::string> task_of(const OctoPrintJob& job) {
    if (job.file_path && !job.file_path->empty()) return job.file_path;
    if (job.file_name && !job.file_name->empty()) return job.file_name;
    return std::nullopt;
}

constexpr double kCompleteAt = 99.9;

}  // namespace

OctoPrintJobEnded OctoPrintJobTracker::ended(std::string status, std::optional<double> completion, std::int64_t now) {
    OctoPrintJobEnded out;
    out.end.key = running_->key;
    out.end.status = std::move(status);
    out.end.ended = now;
    out.filament = running_->last.filament;
    out.completion = completion;
    if (completion) out.end.percent = static_cast<std::uint32_t>(std::lround(*completion));
    ended_ = running_->key;
    running_.reset();
    return out;
}

std::vector<OctoPrintJobEvent> OctoPrintJobTracker::feed(const OctoPrintJob& job, std::int64_t now,
                                                         bool ends_from_state) {
    std::vector<OctoPrintJobEvent> events;
    const auto task = task_of(job);
    if (is_printing(job.state) && task) {
        const std::int64_t started = now - static_cast<std::int64_t>(std::llround(job.print_time_s.value_or(0)));
        // Another file printing: the job before ended unseen.
        if (running_ && running_->key.task != *task) {
            events.push_back(ended(is_error(running_->last.state) ? "failed" : "cancelled", running_->last.completion, now));
        }
        if (!running_) {
            // The job just recorded, still shown as printing for a moment.
            if (ended_ && ended_->task == *task && std::llabs(ended_->started - started) <= kOctoPrintStartToleranceS) {
                return events;
            }
            running_ = Running{{*task, started}, job.file_name.value_or(*task), job, false, std::nullopt};
            JobContext context;
            context.name = running_->name;
            context.file = *task;
            events.push_back(JobStarted{running_->key, std::move(context)});
        }
        // A state without the file's analysis keeps the one seen before.
        if (job.filament.empty()) {
            OctoPrintJob kept = job;
            kept.filament = running_->last.filament;
            running_->last = std::move(kept);
        } else {
            running_->last = job;
        }
        running_->cancelling = running_->cancelling || job.state.starts_with("Cancelling");
        running_->idle_since.reset();
        return events;
    }
    if (!running_) return events;
    if (!ends_from_state) {
        if (!running_->idle_since) running_->idle_since = now;
        if (now - *running_->idle_since < kOctoPrintEventGraceS) return events;
    }
    // The state after the end still shows the job's file with its last completion.
    std::optional<double> completion = running_->last.completion;
    if (task == running_->key.task && job.completion) completion = job.completion;
    std::string status;
    if (is_error(job.state)) {
        status = "failed";
    } else if (running_->cancelling) {
        status = "cancelled";
    } else if (completion && *completion >= kCompleteAt) {
        status = "done";
    } else if (job.state.starts_with("Operational")) {
        status = "cancelled";
    } else {
        status = "failed";
    }
    events.push_back(ended(std::move(status), completion, now));
    return events;
}

std::vector<OctoPrintJobEvent> OctoPrintJobTracker::feed(const OctoPrintJobEnd& end, std::int64_t now) {
    std::vector<OctoPrintJobEvent> events;
    // A job never seen running is not known to the store either; the
    // second event of a cancel (PrintCancelled, then PrintFailed) finds it ended.
    if (!running_ || (running_->key.task != end.path && running_->name != end.name)) return events;
    events.push_back(ended(end.status, running_->last.completion, now));
    return events;
}

void OctoPrintJobTracker::known_as(const JobKey& key, bool recorded) {
    if (!running_) return;
    if (recorded) {
        ended_ = key;
        running_.reset();
        return;
    }
    running_->key = key;
}

std::optional<LiveJob> OctoPrintJobTracker::live_job() const {
    if (!running_ || running_->idle_since) return std::nullopt;
    LiveJob job;
    job.name = running_->name;
    // Whole percents and minutes, as the page shows them: OctoPrint pushes
    // its state twice a second, and the stored state changes only as often as what is shown.
    job.progress = std::round(running_->last.completion.value_or(0));
    if (running_->last.print_time_left_s) {
        job.remaining_s = static_cast<std::uint32_t>(std::llround(*running_->last.print_time_left_s / 60) * 60);
    }
    job.status = live_status(running_->last.state);
    return job;
}

}  // namespace trolvin
