#pragma once

#include <gtk/gtk.h>

#include "core/support/app_context.h"

namespace trolvin::shell {

// The application handle of the window: the platform's folders, native GTK
// dialogs over the main window, and the GTK application the menu quits.
class GtkAppContext : public AppContext {
public:
    explicit GtkAppContext(GtkApplication* application) : application_(application) {}

    std::expected<std::filesystem::path, std::string> local_app_data_dir() const override;
    std::expected<std::filesystem::path, std::string> roaming_app_data_dir() const override;
    void show_message_blocking(std::string_view title, std::string_view text, DialogKind kind) override;

    GtkApplication* application() const { return application_; }
    GtkWindow* main_window() const { return main_window_; }
    void set_main_window(GtkWindow* window) { main_window_ = window; }

private:
    GtkApplication* application_;
    GtkWindow* main_window_ = nullptr;
};

}  // namespace trolvin::shell
