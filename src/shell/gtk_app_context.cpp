#include "shell/gtk_app_context.h"

#include "platform/user_folders.h"
#include "shell/native_dialogs.h"

namespace trolvin::shell {

std::expected<std::filesystem::path, std::string> GtkAppContext::local_app_data_dir() const {
    return platform::local_app_data_folder();
}

std::expected<std::filesystem::path, std::string> GtkAppContext::roaming_app_data_dir() const {
    return platform::roaming_app_data_folder();
}

void GtkAppContext::show_message_blocking(std::string_view title, std::string_view text, DialogKind kind) {
    run_message_dialog(main_window_, title, text, kind);
}

}  // namespace trolvin::shell
