#pragma once

#include <string_view>

namespace trolvin {

// Diagnostic lines: one line per write, flushed at once so that the order of
// standard output and standard error lines stays readable when both are captured.
void print_line(std::string_view line);  // progress and success: standard output
void warn_line(std::string_view line);   // warnings: standard error

}  // namespace trolvin
