/*
 * Builds the menu bar and carries out its commands. Each clickable item carries its id as object
 * data; on activation one shared handler reads the id back and passes it to on_menu_event with the
 * app context given at build time.
 */
#include "shell/app_menu.h"

#include <fmt/format.h>

#include <string>

#include "core/support/diagnostics.h"
#include "shell/about_dialog.h"

namespace trolvin::shell {

namespace {

constexpr char kMenuIdKey[] = "trolvin-menu-id";

// `data` is the context whose address new_item connected, so the context must outlive the menu
// items.
void on_item_activate(GtkMenuItem* item, gpointer data) {
    const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), kMenuIdKey));
    if (id != nullptr) on_menu_event(*static_cast<GtkAppContext*>(data), id);
}

GtkWidget* new_item(GtkAppContext& app, std::string_view id, const char* label) {
    GtkWidget* item = gtk_menu_item_new_with_label(label);
    // The id is copied because a string_view need not end in a null byte, which the handler relies
    // on; g_free releases the copy with the item.
    g_object_set_data_full(G_OBJECT(item), kMenuIdKey, g_strndup(id.data(), id.size()), g_free);
    g_signal_connect(item, "activate", G_CALLBACK(on_item_activate), &app);
    return item;
}

}  // namespace

std::expected<void, std::string> build_app_menu(GtkAppContext& app, GtkBox* window_content) {
    if (window_content == nullptr) return std::unexpected(std::string("das Hauptfenster fehlt"));

    GtkWidget* settings = new_item(app, kMenuSettings, "Einstellungen");
    GtkWidget* quit = new_item(app, kMenuQuit, "Beenden");
    GtkWidget* file_menu = gtk_menu_new();
    gtk_menu_shell_append(GTK_MENU_SHELL(file_menu), settings);
    gtk_menu_shell_append(GTK_MENU_SHELL(file_menu), quit);
    // "Datei" only opens its submenu, so it gets no id and no handler.
    GtkWidget* file = gtk_menu_item_new_with_label("Datei");
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(file), file_menu);

    // A plain item in the bar itself fires "activate" when clicked.
    GtkWidget* info = new_item(app, kMenuInfo, "?");

    GtkWidget* bar = gtk_menu_bar_new();
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), file);
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), info);

    gtk_box_pack_start(window_content, bar, FALSE, FALSE, 0);
    // pack_start places the bar after the children already in the box; moving it to position 0
    // puts it on top in either case.
    gtk_box_reorder_child(window_content, bar, 0);
    gtk_widget_show_all(bar);
    return {};
}

void on_menu_event(GtkAppContext& app, std::string_view id) {
    if (id == kMenuQuit) {
        g_application_quit(G_APPLICATION(app.application()));
    } else if (id == kMenuSettings) {
        print_line("Einstellungen geklickt - noch nicht implementiert");
    } else if (id == kMenuInfo) {
        show_about_dialog(app.main_window());
    }
}

}  // namespace trolvin::shell
