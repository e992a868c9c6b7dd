#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace trolvin::shell {

struct MainWindow {
    GtkWindow* window;
    GtkBox* content;  // the menu bar goes on top, the page fills the rest
};

// "Trolvin", 1440 × 900, resizable. The view's "close" (window.close(), a
// WebDriver session ending) closes the window, which ends the program.
MainWindow create_main_window(GtkApplication* application, WebKitWebView* view);

}  // namespace trolvin::shell
