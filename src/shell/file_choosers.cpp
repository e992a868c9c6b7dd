/*
 * Opens GTK's native file choosers and delivers the choice later through a callback. Both choosers
 * build their dialog and pass it to show(), which puts the callback on the heap and returns at
 * once; on_response() later reads the file name, lets go of the dialog, calls back and deletes the
 * callback's holder. show_folder() stands apart and reports its result directly.
 */
#include "shell/file_choosers.h"

#include <array>
#include <utility>

namespace trolvin::shell {

namespace {

struct PendingChoice {
    std::function<void(std::optional<std::filesystem::path>)> callback;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    auto* pending = static_cast<PendingChoice*>(data);
    std::optional<std::filesystem::path> chosen;
    // Any other response leaves `chosen` empty, and so does an accepted choice without a local
    // file name, so callers see both as a cancelled dialog.
    if (response == GTK_RESPONSE_ACCEPT) {
        if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)); name != nullptr) {
            chosen = std::filesystem::path(name);
            g_free(name);
        }
    }
    // Drops the reference gtk_file_chooser_native_new gave us. The name is already copied, so the
    // callback may open another dialog.
    g_object_unref(dialog);
    pending->callback(std::move(chosen));
    delete pending;
}

void add_filter(GtkFileChooser* chooser, const FileFilter& choice) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, std::string(choice.label).c_str());
    for (std::string_view pattern : choice.patterns) gtk_file_filter_add_pattern(filter, std::string(pattern).c_str());
    // The chooser takes over the filter's floating reference, so nothing is released here.
    gtk_file_chooser_add_filter(chooser, filter);
}

constexpr std::array<std::string_view, 1> kEveryFile = {"*"};

void show(GtkFileChooserNative* dialog, std::function<void(std::optional<std::filesystem::path>)> on_chosen) {
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    // Connected before the dialog is shown; from here on_response owns the PendingChoice.
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), new PendingChoice{std::move(on_chosen)});
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace

void choose_file_to_save(GtkWindow* parent, std::string_view title, std::string_view suggested_name,
                         std::function<void(std::optional<std::filesystem::path>)> on_chosen) {
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(std::string(title).c_str(), parent,
                                                               GTK_FILE_CHOOSER_ACTION_SAVE, "_Exportieren",
                                                               "_Abbrechen");
    gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), std::string(suggested_name).c_str());
    show(dialog, std::move(on_chosen));
}

void choose_file_to_open(GtkWindow* parent, std::string_view title, std::span<const FileFilter> filters,
                         std::function<void(std::optional<std::filesystem::path>)> on_chosen) {
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(std::string(title).c_str(), parent,
                                                               GTK_FILE_CHOOSER_ACTION_OPEN, "_Öffnen",
                                                               "_Abbrechen");
    for (const FileFilter& filter : filters) add_filter(GTK_FILE_CHOOSER(dialog), filter);
    // Added last, so a caller with no filters still offers one that matches every name.
    add_filter(GTK_FILE_CHOOSER(dialog), FileFilter{"Alle Dateien", kEveryFile});
    show(dialog, std::move(on_chosen));
}

std::optional<std::string> show_folder(GtkWindow* parent, const std::filesystem::path& folder) {
    gchar* uri = g_filename_to_uri(folder.c_str(), nullptr, nullptr);
    if (uri == nullptr) return std::string("Der Ordner kann nicht als Adresse geschrieben werden");
    GError* error = nullptr;
    const gboolean shown = gtk_show_uri_on_window(parent, uri, GDK_CURRENT_TIME, &error);
    g_free(uri);
    if (shown) return std::nullopt;
    // The text is copied before g_clear_error frees it. An empty optional, returned above, means
    // success.
    std::string message = error != nullptr ? error->message : "unbekannter Fehler";
    g_clear_error(&error);
    return message;
}

}  // namespace trolvin::shell
