// The 3MF reader on arbitrary bytes opened as a ZIP archive in memory, with
// small caps so that inflating stays quick.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/print_files/print_file_errors.h"
#include "core/print_files/print_file_reader.h"
#include "print_summary_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    trolvin::PrintFileLimits limits;
    limits.max_inflated_gcode_bytes = 1 << 20;
    limits.max_metadata_bytes = 256 * 1024;
    limits.max_zip_entries = 64;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    auto summary = trolvin::summarise_three_mf_bytes(bytes, "fuzz.3mf", limits);
    if (summary) {
        trolvin::fuzz::check_summary(*summary);
        return 0;
    }
    const std::string& error = summary.error();
    if (error != trolvin::kNoUsageFound && !error.starts_with("Die Datei „fuzz.3mf“ ")) trolvin::fuzz::fail(error);
    return 0;
}
