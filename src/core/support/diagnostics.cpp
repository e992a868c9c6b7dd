/*
 * Both printers share one helper that copies the text, so that line and line end go out in a
 * single fwrite before the flush.
 */
#include "core/support/diagnostics.h"

#include <cstdio>
#include <string>

namespace trolvin {

namespace {
void write_line(std::FILE* stream, std::string_view line) {
    std::string text(line);
    text.push_back('\n');
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}
}  // namespace

void print_line(std::string_view line) { write_line(stdout, line); }
void warn_line(std::string_view line) { write_line(stderr, line); }

}  // namespace trolvin
