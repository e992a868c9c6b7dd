/*
 * Builds the application window around a given web view and returns the window with its vertical
 * box, so that a caller can add widgets beside the page. The window is not shown here; that is
 * left to the caller.
 */
#include "shell/main_window.h"

#include "shell/window_icon.h"
#include "version.h"

namespace trolvin::shell {

namespace {

constexpr int kWidth = 1440;
constexpr int kHeight = 900;

void on_view_close(WebKitWebView*, gpointer window) { gtk_widget_destroy(GTK_WIDGET(window)); }

}  // namespace

MainWindow create_main_window(GtkApplication* application, WebKitWebView* view) {
    GtkWidget* window = gtk_application_window_new(application);
    gtk_window_set_title(GTK_WINDOW(window), kProductName);
    gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight);
    gtk_window_set_resizable(GTK_WINDOW(window), TRUE);
    set_window_icon(GTK_WINDOW(window));

    GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    // Expand and fill are both TRUE, so the page takes the height other children leave.
    gtk_box_pack_start(GTK_BOX(content), GTK_WIDGET(view), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window), content);
    g_signal_connect(view, "close", G_CALLBACK(on_view_close), window);
    return MainWindow{GTK_WINDOW(window), GTK_BOX(content)};
}

}  // namespace trolvin::shell
