#pragma once

#include <gtk/gtk.h>

#include <string>

namespace trolvin::shell {

inline constexpr char kAboutTitle[] = "Über Trolvin";
std::string about_text();

// Returns at once; the dialog closes itself with its "OK" button.
void show_about_dialog(GtkWindow* parent);

}  // namespace trolvin::shell
