#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

namespace trolvin {

inline constexpr std::string_view kNoUsageFound = "Keine Verbrauchsangaben in der Datei gefunden";
// What inflation_refused_error names when G-code would inflate beyond its cap.
inline constexpr std::string_view kInflatedGcode = "der entpackte G-Code";

// The texts a user sees when a print file cannot be read; `file` is its name
// without the folder.
std::string damaged_file_error(std::string_view file, std::string_view fault);
std::string unsupported_format_error(std::string_view file);
std::string not_text_error(std::string_view file);
std::string inflation_refused_error(std::string_view file, std::string_view what, std::uint64_t limit_bytes);
// G-code that inflates more than `ratio` times its compressed size.
std::string inflation_ratio_refused_error(std::string_view file, std::uint64_t ratio);
std::string read_error(std::string_view file);
// Opening failed with the system's `error`.
std::string open_error(std::string_view file, const std::error_code& error);
std::string not_regular_file_error(std::string_view file);

}  // namespace trolvin
