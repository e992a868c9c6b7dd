// OctoPrint's answers on arbitrary bytes, read as `GET /api/job`, as a push
// message and as the login's answer; a decoded job goes through its grams,
// and a decoded state or end through the job tracker, twice, polled and pushed.
#include <cstdint>
#include <string_view>

#include "core/printers/octoprint_jobs.h"
#include "core/printers/octoprint_messages.h"
#include "printer_answer_checks.h"

namespace {

using namespace trolvin;

void check_job(const OctoPrintJob& job) {
    fuzz::check_figure(job.completion, 100);
    if (job.filament.size() > kMaxTools) fuzz::fail_answer("too many tools");
    for (const char* status : {"done", "failed", "cancelled"}) {
        fuzz::check_grams(octoprint_job_grams(job.filament, job.completion, status, fuzz::thick_spools()));
    }
}

// A job ends at most once for each time it started, with figures in bounds.
void check_tracked(const OctoPrintPush& push) {
    OctoPrintJobTracker tracker;
    int running = 0;
    for (std::int64_t now : {1000, 1001, 1020}) {
        std::vector<OctoPrintJobEvent> events;
        if (const auto* job = std::get_if<OctoPrintJob>(&push)) events = tracker.feed(*job, now, now == 1020);
        if (const auto* end = std::get_if<OctoPrintJobEnd>(&push)) events = tracker.feed(*end, now);
        for (const OctoPrintJobEvent& event : events) {
            if (std::holds_alternative<JobStarted>(event)) {
                ++running;
                continue;
            }
            if (--running < 0) fuzz::fail_answer("an end without its start");
            const auto& ended = std::get<OctoPrintJobEnded>(event);
            fuzz::check_figure(ended.completion, 100);
            fuzz::check_grams(octoprint_job_grams(ended.filament, ended.completion, ended.end.status, fuzz::thick_spools()));
        }
        if (const auto live = tracker.live_job(); live && !(live->progress >= 0 && live->progress <= 100)) {
            fuzz::fail_answer("a live job's progress out of its bounds");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto job = decode_octoprint_job(text); job) {
        check_job(*job);
    } else {
        fuzz::check_fault(job.error(), "OctoPrint");
    }
    if (auto push = decode_octoprint_push(text); push) {
        check_tracked(*push);
        if (const auto* job = std::get_if<OctoPrintJob>(&*push)) check_job(*job);
        if (const auto* end = std::get_if<OctoPrintJobEnd>(&*push)) {
            if (end->status != "done" && end->status != "failed" && end->status != "cancelled") fuzz::fail_answer(end->status);
            fuzz::check_figure(end->time_s, kMaxDurationS);
        }
    } else {
        fuzz::check_fault(push.error(), "OctoPrint");
    }
    if (auto login = decode_octoprint_login(text); login) {
        if (login->name.empty() || login->session.empty()) fuzz::fail_answer("a login without name or session");
    } else {
        fuzz::check_fault(login.error(), "OctoPrint");
    }
    return 0;
}
