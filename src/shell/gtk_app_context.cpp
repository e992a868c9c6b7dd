/*
 * Shows blocking messages over the main window and starts or stops the window's server with the
 * sharing switch; only starting can fail.
 */
#include "shell/gtk_app_context.h"

#include "shell/native_dialogs.h"

namespace trolvin::shell {

void GtkAppContext::show_message_blocking(std::string_view title, std::string_view text, DialogKind kind) {
    run_message_dialog(main_window_, title, text, kind);
}

std::expected<void, std::string> GtkAppContext::network_sharing_switched(bool on) {
    if (on) return sharing_.start(*this);
    sharing_.stop();
    return {};
}

}  // namespace trolvin::shell
