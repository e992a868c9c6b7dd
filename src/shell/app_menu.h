#pragma once

#include <gtk/gtk.h>

#include <expected>
#include <string>
#include <string_view>

#include "shell/gtk_app_context.h"

namespace trolvin::shell {

inline constexpr std::string_view kMenuSettings = "settings";
inline constexpr std::string_view kMenuQuit = "quit";
inline constexpr std::string_view kMenuInfo = "info";

// "Datei" ("Einstellungen", "Beenden") and "?" directly in the bar, placed at
// the top of `window_content`; activations go to `on_menu_event`.
std::expected<void, std::string> build_app_menu(GtkAppContext& app, GtkBox* window_content);

// Quit ends the program with exit code 0, settings writes its console line,
// info shows the about dialog without waiting; other ids are ignored.
void on_menu_event(GtkAppContext& app, std::string_view id);

}  // namespace trolvin::shell
