#pragma once

#include <gtk/gtk.h>

#include "core/support/system_app_context.h"
#include "shell/window_sharing.h"

namespace trolvin::shell {

// The application handle of the window: native GTK dialogs over the main
// window, the GTK application the menu quits, and the window's server while
// it shares the inventory.
class GtkAppContext : public SystemAppContext {
public:
    void show_message_blocking(std::string_view title, std::string_view text, DialogKind kind) override;
    std::expected<void, std::string> network_sharing_switched(bool on) override;

    GtkApplication* application() const { return application_; }
    void set_application(GtkApplication* application) { application_ = application; }
    GtkWindow* main_window() const { return main_window_; }
    void set_main_window(GtkWindow* window) { main_window_ = window; }

private:
    GtkApplication* application_ = nullptr;
    GtkWindow* main_window_ = nullptr;
    WindowSharing sharing_;
};

}  // namespace trolvin::shell
