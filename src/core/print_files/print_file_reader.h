#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/print_files/print_file_limits.h"
#include "core/print_files/print_file_summary.h"

namespace trolvin {

// What a sliced print file says it uses. The format follows the name, by
// kPrintFileExtensions (gzip content of a file named as plain G-code is
// recognised). Only a regular file is opened. Errors are the texts a user sees:
// kNoUsageFound when the file holds no usage, else a damaged, unreadable or
// unsupported file, naming it without its folder.
std::expected<PrintFileSummary, std::string> summarise_print_file(const std::filesystem::path& path,
                                                                  const PrintFileLimits& limits = {});

// The same for bytes in memory: G-code text or gzip, and a 3MF archive.
std::expected<PrintFileSummary, std::string> summarise_gcode_bytes(std::string_view bytes,
                                                                   std::string_view file_name,
                                                                   const PrintFileLimits& limits = {});
// With `plate`, only that plate of a 3MF counts.
std::expected<PrintFileSummary, std::string> summarise_three_mf_bytes(std::string_view bytes,
                                                                      std::string_view file_name,
                                                                      const PrintFileLimits& limits = {},
                                                                      std::optional<std::uint32_t> plate = std::nullopt);

// The print's name when the file gives none: the file name without its
// extension ("Halter.gcode.3mf" -> "Halter").
std::string print_name_from_file_name(std::string_view file_name);

}  // namespace trolvin
