#include "cli/console_app_context.h"

#include <fmt/format.h>

#include "core/support/diagnostics.h"
#include "platform/user_folders.h"

namespace trolvin::platform {

std::expected<std::filesystem::path, std::string> ConsoleAppContext::local_app_data_dir() const {
    return local_app_data_folder();
}

std::expected<std::filesystem::path, std::string> ConsoleAppContext::roaming_app_data_dir() const {
    return roaming_app_data_folder();
}

void ConsoleAppContext::show_message_blocking(std::string_view title, std::string_view text, DialogKind kind) {
    const char* label = kind == DialogKind::error ? "error" : kind == DialogKind::warning ? "warning" : "info";
    warn_line(fmt::format("[{}] {}: {}", label, title, text));
}

}  // namespace trolvin::platform
