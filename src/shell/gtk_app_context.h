#pragma once

#include <gtk/gtk.h>

#include "core/support/system_app_context.h"

namespace trolvin::shell {

// The application handle of the window: native GTK dialogs over the main
// window, and the GTK application the menu quits.
class GtkAppContext : public SystemAppContext {
public:
    void show_message_blocking(std::string_view title, std::string_view text, DialogKind kind) override;

    GtkApplication* application() const { return application_; }
    void set_application(GtkApplication* application) { application_ = application; }
    GtkWindow* main_window() const { return main_window_; }
    void set_main_window(GtkWindow* window) { main_window_ = window; }

private:
    GtkApplication* application_ = nullptr;
    GtkWindow* main_window_ = nullptr;
};

}  // namespace trolvin::shell
