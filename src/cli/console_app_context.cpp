/*
 * Replaces each dialog with one line of diagnostics, such as "[warning] Title: text", and returns
 * at once without waiting for anyone.
 */
#include "cli/console_app_context.h"

#include <fmt/format.h>

#include "core/support/diagnostics.h"

namespace trolvin {

void ConsoleAppContext::show_message_blocking(std::string_view title, std::string_view text, DialogKind kind) {
    const char* label = kind == DialogKind::error ? "error" : kind == DialogKind::warning ? "warning" : "info";
    warn_line(fmt::format("[{}] {}: {}", label, title, text));
}

}  // namespace trolvin
