// Moonraker's websocket messages on arbitrary bytes; a reply's result goes
// through every decoder of a result, and what decodes through the job's grams.
#include <cstdint>
#include <string_view>

#include "core/printers/moonraker_messages.h"
#include "printer_answer_checks.h"

namespace {

using namespace trolvin;

// Takes the whole Result, so a refused job is checked too: its error must start with "Unerwartete
// Antwort von Moonraker".
void check_job(const Result<MoonrakerHistoryJob>& job) {
    if (!job) return fuzz::check_fault(job.error(), "Moonraker");
    fuzz::check_figure(job->filament_used_mm, kMaxFilamentLengthMm);
    // An end status that moonraker_end_status does not map counts as "failed", so the grams are
    // still worked out.
    const auto status = moonraker_end_status(job->status).value_or("failed");
    fuzz::check_grams(moonraker_job_grams(job->metadata, job->filament_used_mm, status, fuzz::thick_spools()));
}

// One result goes through all four decoders, whatever its shape; a decoder may refuse it, but only
// with a proper fault.
void check_result(const Json& result) {
    if (auto status = decode_moonraker_subscribed(result); !status) fuzz::check_fault(status.error(), "Moonraker");
    if (auto metadata = decode_moonraker_metadata(result); metadata) {
        for (const char* status : {"done", "failed", "cancelled"}) {
            // The longest filament allowed on thick, dense spools pushes the product towards
            // kMaxJobGrams, which check_grams enforces.
            fuzz::check_grams(moonraker_job_grams(*metadata, kMaxFilamentLengthMm, status, fuzz::thick_spools()));
        }
    } else {
        fuzz::check_fault(metadata.error(), "Moonraker");
    }
    if (auto jobs = decode_moonraker_history_list(result); jobs) {
        if (jobs->size() > kMaxMoonrakerHistoryJobs) fuzz::fail_answer("too many jobs");
        for (const MoonrakerHistoryJob& job : *jobs) check_job(job);
    } else {
        fuzz::check_fault(jobs.error(), "Moonraker");
    }
    check_job(decode_moonraker_history_job(result));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto message = decode_moonraker_message(text);
    if (!message) {
        fuzz::check_fault(message.error(), "Moonraker");
        return 0;
    }
    if (const auto* status = std::get_if<MoonrakerStatus>(&*message)) {
        // Progress is a fraction here, so 1 is the upper bound; an absent figure passes.
        fuzz::check_figure(status->progress, 1);
        fuzz::check_figure(status->filament_used_mm, kMaxFilamentLengthMm);
        // Without metadata only the length is left to work from. A missing length counts as 0 and
        // must yield no entry, since check_grams refuses 0 grams.
        fuzz::check_grams(moonraker_job_grams(std::nullopt, status->filament_used_mm.value_or(0), "done", fuzz::thick_spools()));
    } else if (const auto* reply = std::get_if<MoonrakerReply>(&*message)) {
        check_result(reply->result);
    }
    return 0;
}
