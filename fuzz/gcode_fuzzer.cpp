// The G-code reader on arbitrary bytes: plain text, or gzip when the bytes
// start with its magic. The first byte picks a small head-and-tail window, so
// the edges of the windows and the streamed fallback are reached by short inputs.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/print_files/print_file_errors.h"
#include "core/print_files/print_file_reader.h"
#include "print_summary_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    trolvin::PrintFileLimits limits;
    limits.window_bytes = 1 + data[0] % 128;
    // Gzip input stays small, so the ratio bounds what it inflates to.
    limits.gzip_ratio_free_bytes = 1 << 20;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    auto summary = trolvin::summarise_gcode_bytes(bytes, "fuzz.gcode", limits);
    if (summary) {
        trolvin::fuzz::check_summary(*summary);
        if (summary->name.empty()) trolvin::fuzz::fail("no name");
        return 0;
    }
    const std::string& error = summary.error();
    if (error != trolvin::kNoUsageFound && !error.starts_with("Die Datei „fuzz.gcode“ ")) {
        trolvin::fuzz::fail(error);
    }
    return 0;
}
