#include "shell/file_drop.h"

#include <utility>

namespace trolvin::shell {

void FileDrop::watch(WebKitWebView* view) {
    // The web view asks for the dragged data while the pointer moves over it
    // and again at the drop; every answer passes here before the page sees it.
    g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data_received), this);
}

std::optional<std::filesystem::path> FileDrop::take() { return std::exchange(dragged_, std::nullopt); }

void FileDrop::on_data_received(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint,
                                gpointer self) {
    gchar** uris = gtk_selection_data_get_uris(data);
    if (uris == nullptr) return;
    // Only a local file counts; a link dragged from a browser names none.
    if (uris[0] != nullptr) {
        if (gchar* file = g_filename_from_uri(uris[0], nullptr, nullptr); file != nullptr) {
            static_cast<FileDrop*>(self)->dragged_ = std::filesystem::path(file);
            g_free(file);
        }
    }
    g_strfreev(uris);
}

}  // namespace trolvin::shell
