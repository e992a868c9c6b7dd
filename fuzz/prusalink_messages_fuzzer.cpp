// PrusaLink's answers on arbitrary bytes, read as `GET /api/v1/status` and
// `GET /api/v1/job`; a decoded job goes through its grams.
#include <cstdint>
#include <string_view>

#include "core/printers/prusalink_messages.h"
#include "printer_answer_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trolvin;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto status = decode_prusalink_status(text); status) {
        fuzz::check_figure(status->progress, 100);
    } else {
        fuzz::check_fault(status.error(), "PrusaLink");
    }
    if (auto job = decode_prusalink_job(text); job) {
        fuzz::check_figure(job->progress, 100);
        if (job->grams.size() > kMaxTools) fuzz::fail_answer("too many tools");
        for (const char* status : {"done", "failed", "cancelled"}) {
            fuzz::check_grams(prusalink_job_grams(job->grams, job->progress, status));
        }
    } else {
        fuzz::check_fault(job.error(), "PrusaLink");
    }
    return 0;
}
