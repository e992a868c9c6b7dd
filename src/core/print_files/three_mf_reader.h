#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/print_files/libzip.h"
#include "core/print_files/print_figures.h"
#include "core/print_files/print_file_limits.h"

namespace trolvin {

// The figures of a sliced 3MF read through `source` (taken over in every case):
// the slice information's plates where it lists usage, else the G-code of the
// plates inside ("Metadata/plate_<n>.gcode"). Several used plates count as one
// print. The name of a single plate comes from the model settings. With
// `plate`, only that plate counts (a printer prints one plate of a project).
std::expected<PrintFigures, std::string> read_three_mf(const Libzip& zip, zip_source_t* source, std::string_view file,
                                                       const PrintFileLimits& limits,
                                                       std::optional<std::uint32_t> plate = std::nullopt);

}  // namespace trolvin
