#pragma once

#include <gtk/gtk.h>

#include <expected>
#include <string>

#include "shell/gtk_app_context.h"

namespace trolvin::shell {

// The start-up hook, run once on the UI thread before any page message is
// answered: the database initialisation (its failure is one line on standard
// error, and start-up goes on), the server when sharing is on (likewise), then the application menu (its failure is returned).
std::expected<void, std::string> setup_app(GtkAppContext& app, GtkBox* window_content);

}  // namespace trolvin::shell
