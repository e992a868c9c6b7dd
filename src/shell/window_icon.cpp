/*
 * Loads the icon from the program's resources and sets it as the default and on the given window;
 * a failed load costs one warning.
 */
#include "shell/window_icon.h"

#include <fmt/format.h>

#include "core/support/diagnostics.h"

namespace trolvin::shell {

namespace {

constexpr char kIconResource[] = "/app/trolvin/icons/trolvin.png";

}  // namespace

void set_window_icon(GtkWindow* window) {
    GError* error = nullptr;
    GdkPixbuf* icon = gdk_pixbuf_new_from_resource(kIconResource, &error);
    if (icon == nullptr) {
        // A missing icon is cosmetic; the window works without it.
        warn_line(fmt::format("Fenstersymbol konnte nicht geladen werden: {}", error->message));
        g_error_free(error);
        return;
    }
    gtk_window_set_default_icon(icon);
    gtk_window_set_icon(window, icon);
    // Both setters take their own references, so the one from loading is released.
    g_object_unref(icon);
}

}  // namespace trolvin::shell
