#include "print_files/print_file_errors.h"

#include <fmt/format.h>

#include <cerrno>

namespace trolvin {

namespace {

std::string size_text(std::uint64_t bytes) {
    constexpr std::uint64_t kMegabyte = 1024 * 1024;
    if (bytes >= kMegabyte && bytes % kMegabyte == 0) return fmt::format("{} MB", bytes / kMegabyte);
    return fmt::format("{} Bytes", bytes);
}

}  // namespace

std::string damaged_file_error(std::string_view file, std::string_view fault) {
    return fmt::format("Die Datei „{}“ ist beschädigt: {}", file, fault);
}

std::string unsupported_format_error(std::string_view file) {
    return fmt::format("Das Format der Datei „{}“ wird nicht unterstützt; lesbar sind G-Code (.gcode, .gco, "
                       ".gcode.gz) und 3MF (.3mf)",
                       file);
}

std::string not_text_error(std::string_view file) {
    return fmt::format("Die Datei „{}“ ist kein G-Code im Textformat", file);
}

std::string inflation_refused_error(std::string_view file, std::string_view what, std::uint64_t limit_bytes) {
    return fmt::format("Die Datei „{}“ wird nicht entpackt: {} wäre größer als {} (mögliche ZIP-Bombe)", file,
                       what, size_text(limit_bytes));
}

std::string read_error(std::string_view file) {
    return fmt::format("Die Datei „{}“ kann nicht gelesen werden", file);
}

std::string open_error(std::string_view file, int error_number) {
    switch (error_number) {
        case ENOENT:
        case ENOTDIR: return fmt::format("Die Datei „{}“ wurde nicht gefunden", file);
        case EACCES:
        case EPERM: return fmt::format("Keine Berechtigung, die Datei „{}“ zu lesen", file);
        default: return read_error(file);
    }
}

std::string not_regular_file_error(std::string_view file) {
    return fmt::format("„{}“ ist keine gewöhnliche Datei", file);
}

}  // namespace trolvin
