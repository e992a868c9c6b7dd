#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>

namespace trolvin::shell {

// Remembers the local file last dragged onto the web view. The web view
// itself hands the page only a drop event with the file's name; the page then
// asks the shell to read "the dropped file", so it never holds a path.
class FileDrop {
public:
    FileDrop() = default;
    FileDrop(const FileDrop&) = delete;
    FileDrop& operator=(const FileDrop&) = delete;

    void watch(WebKitWebView* view);
    // The file of the latest drag, once: a second ask without a new drag gets none.
    std::optional<std::filesystem::path> take();

private:
    static void on_data_received(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint,
                                 gpointer self);

    std::optional<std::filesystem::path> dragged_;
};

}  // namespace trolvin::shell
