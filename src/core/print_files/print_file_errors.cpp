/*
 * Builds the German messages for print files that cannot be read. Each function puts the file name
 * into a fixed sentence; open_error chooses among them by the system's error code. Names and
 * details are passed as format arguments, so braces in a file name are printed as they are.
 */
#include "core/print_files/print_file_errors.h"

#include <fmt/format.h>

#include "core/print_files/print_file_formats.h"
#include "platform/regular_file.h"

namespace trolvin {

namespace {

std::string size_text(std::uint64_t bytes) {
    constexpr std::uint64_t kMegabyte = 1024 * 1024;
    // Only whole megabytes are shortened, so a limit is never shown rounded: 5242880 gives "5 MB",
    // 1500000 gives "1500000 Bytes".
    if (bytes >= kMegabyte && bytes % kMegabyte == 0) return fmt::format("{} MB", bytes / kMegabyte);
    return fmt::format("{} Bytes", bytes);
}

}  // namespace

std::string damaged_file_error(std::string_view file, std::string_view fault) {
    // The fault follows the colon as a clause of its own, without a full stop.
    return fmt::format("Die Datei „{}“ ist beschädigt: {}", file, fault);
}

std::string unsupported_format_error(std::string_view file) {
    // Both lists come from the extension table, so the message follows a change there.
    return fmt::format("Das Format der Datei „{}“ wird nicht unterstützt; lesbar sind G-Code ({}) und 3MF ({})",
                       file, listed_extensions(false), listed_extensions(true));
}

std::string not_text_error(std::string_view file) {
    return fmt::format("Die Datei „{}“ ist kein G-Code im Textformat", file);
}

std::string inflation_refused_error(std::string_view file, std::string_view what, std::uint64_t limit_bytes) {
    // Here `what` is the subject of the German sentence and needs its article, as kInflatedGcode
    // has.
    return fmt::format("Die Datei „{}“ wird nicht entpackt: {} wäre größer als {} (mögliche ZIP-Bombe)", file,
                       what, size_text(limit_bytes));
}

std::string inflation_ratio_refused_error(std::string_view file, std::uint64_t ratio) {
    return fmt::format("Die Datei „{}“ wird nicht entpackt: der entpackte G-Code wäre mehr als {}-mal so groß wie "
                       "die gepackten Daten (mögliche ZIP-Bombe)",
                       file, ratio);
}

std::string read_error(std::string_view file) {
    return fmt::format("Die Datei „{}“ kann nicht gelesen werden", file);
}

std::string open_error(std::string_view file, const std::error_code& error) {
    // Comparing with std::errc matches by meaning, so system-specific codes work too.
    // not_a_directory means that a folder in the path is really a file, hence "not found".
    if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory) {
        return fmt::format("Die Datei „{}“ wurde nicht gefunden", file);
    }
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted) {
        return fmt::format("Keine Berechtigung, die Datei „{}“ zu lesen", file);
    }
    if (error == std::errc::is_a_directory || error == platform::not_a_regular_file()) {
        return not_regular_file_error(file);
    }
    // Any other cause gets the general text.
    return read_error(file);
}

std::string not_regular_file_error(std::string_view file) {
    return fmt::format("„{}“ ist keine gewöhnliche Datei", file);
}

}  // namespace trolvin
