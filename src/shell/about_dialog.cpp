#include "shell/about_dialog.h"

#include <fmt/format.h>

#include "shell/native_dialogs.h"
#include "version.h"

namespace trolvin::shell {

std::string about_text() {
    return fmt::format("{} v{}\nVerwaltung für 3D-Druck Materialien", kProductName, kVersion);
}

void show_about_dialog(GtkWindow* parent) {
    // Not modal: the menu and the page stay usable while it is open.
    show_message_dialog(parent, kAboutTitle, about_text(), DialogKind::info, false, [] {});
}

}  // namespace trolvin::shell
