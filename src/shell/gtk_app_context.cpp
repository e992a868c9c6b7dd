/*
 * Shows a message over the main window and returns once it is closed.
 */
#include "shell/gtk_app_context.h"

#include "shell/native_dialogs.h"

namespace trolvin::shell {

void GtkAppContext::show_message_blocking(std::string_view title, std::string_view text, DialogKind kind) {
    run_message_dialog(main_window_, title, text, kind);
}

}  // namespace trolvin::shell
