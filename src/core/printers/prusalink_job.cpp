/*
 * Turns decoded PrusaLink answers into a job key, a context, a live job and a job end, and picks
 * the pause between polls. live_status decides which states count as under way; the live job and
 * the polling pace both rest on it through prusalink_job_under_way. Nothing is kept between calls:
 * the caller passes in the time and, for the end, the key.
 */
#include "core/printers/prusalink_job.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace trolvin {

namespace {

constexpr unsigned kPollWhilePrintingSeconds = 5;
constexpr unsigned kPollIdleSeconds = 60;
constexpr std::array kGcodeExtensions = {".bgcode", ".gcode", ".gco", ".g"};

// `tail` must be in lower case, as only the characters of `text` are lowered. The text must be
// longer than the tail, so a file named just ".gcode" keeps its name.
bool ends_with_ignoring_case(std::string_view text, std::string_view tail) {
    return text.size() > tail.size() &&
           std::equal(tail.begin(), tail.end(), text.end() - static_cast<std::ptrdiff_t>(tail.size()),
                      [](char lower, char c) { return std::tolower(static_cast<unsigned char>(c)) == lower; });
}

std::optional<std::string> live_status(std::string_view state) {
    if (state == "PRINTING") return "running";
    if (state == "PAUSED" || state == "ATTENTION") return "paused";
    if (state == "BUSY") return "preparing";
    return std::nullopt;
}

}  // namespace

std::string prusalink_task(const PrusaLinkJob& job) { return fmt::format("{} {}", job.id, job.file_name); }

JobKey prusalink_job_key(const PrusaLinkJob& job, std::int64_t now) {
    // With now = 1000 and 299.6 s printed, the start is 1000 - 300 = 700; without a printed time
    // it is now itself. Rounding can move it by a second from one call to the next.
    const auto printed = static_cast<std::int64_t>(std::llround(job.time_printing_s.value_or(0)));
    return {prusalink_task(job), now - printed};
}

JobContext prusalink_job_context(const PrusaLinkJob& job) {
    JobContext context;
    context.file = job.file_name;
    context.name = job.file_name;
    for (std::string_view extension : kGcodeExtensions) {
        if (ends_with_ignoring_case(context.name, extension)) {
            context.name.resize(context.name.size() - extension.size());
            break;
        }
    }
    return context;
}

bool prusalink_job_under_way(const PrusaLinkStatus& status) {
    // An id alone is not enough: FINISHED with a job id is not under way.
    return status.job_id.has_value() && live_status(status.state).has_value();
}

std::optional<LiveJob> prusalink_live_job(const PrusaLinkStatus& status, std::string_view name) {
    if (!prusalink_job_under_way(status)) return std::nullopt;
    LiveJob job;
    job.name = name;
    job.progress = status.progress.value_or(0);
    if (status.time_remaining_s) job.remaining_s = static_cast<std::uint32_t>(std::llround(*status.time_remaining_s));
    job.status = *live_status(status.state);
    return job;
}

std::optional<JobEnd> prusalink_job_end(const PrusaLinkJob& job, const JobKey& key, std::int64_t now) {
    auto status = prusalink_end_status(job.state);
    if (!status) return std::nullopt;
    JobEnd end;
    end.key = key;
    end.status = std::move(*status);
    end.ended = now;
    // Rounded to the nearest whole percent: 99.6 gives 100.
    end.percent = static_cast<std::uint32_t>(std::llround(job.progress));
    return end;
}

unsigned prusalink_poll_seconds(const PrusaLinkStatus& status) {
    return prusalink_job_under_way(status) ? kPollWhilePrintingSeconds : kPollIdleSeconds;
}

}  // namespace trolvin
