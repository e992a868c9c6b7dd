/*
 * Builds GTK message dialogs in a blocking and a non-blocking form. Both start from new_dialog,
 * which sets text, icon type, title and modality, and then add their buttons. The blocking form
 * spins a nested event loop until the user responds; the others go through show_non_blocking,
 * whose response handler destroys the dialog, runs the callback and frees it.
 */
#include "shell/native_dialogs.h"

#include <string>
#include <utility>

namespace trolvin::shell {

namespace {

GtkMessageType message_type(DialogKind kind) {
    switch (kind) {
        case DialogKind::warning:
            return GTK_MESSAGE_WARNING;
        case DialogKind::error:
            return GTK_MESSAGE_ERROR;
        case DialogKind::info:
            break;
    }
    return GTK_MESSAGE_INFO;
}

GtkWidget* new_dialog(GtkWindow* parent, std::string_view title, std::string_view text, DialogKind kind,
                      bool modal) {
    const std::string body(text);
    // The text goes in as an argument to "%s", so a percent sign in it is not read as a format
    // directive.
    GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, message_type(kind),
                                               GTK_BUTTONS_NONE, "%s", body.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), std::string(title).c_str());
    // Modal only over a parent; without a main window the dialog leaves input alone.
    gtk_window_set_modal(GTK_WINDOW(dialog), modal && parent != nullptr);
    return dialog;
}

struct PendingAnswer {
    std::function<void(bool)> callback;
};

void on_response(GtkDialog* dialog, gint response, gpointer data) {
    auto* pending = static_cast<PendingAnswer*>(data);
    // Closing the dialog by Escape or the window's button gives another response code and so
    // counts as no.
    const bool yes = response == GTK_RESPONSE_YES || response == GTK_RESPONSE_OK;
    // The dialog goes first so that the answer never races a second response.
    gtk_widget_destroy(GTK_WIDGET(dialog));
    pending->callback(yes);
    delete pending;
}

void show_non_blocking(GtkWidget* dialog, std::function<void(bool)> callback) {
    // on_response takes over the PendingAnswer and deletes it after the callback.
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), new PendingAnswer{std::move(callback)});
    gtk_widget_show(dialog);
}

}  // namespace

void run_message_dialog(GtkWindow* parent, std::string_view title, std::string_view text, DialogKind kind) {
    GtkWidget* dialog = new_dialog(parent, title, text, kind, true);
    gtk_dialog_add_button(GTK_DIALOG(dialog), kOkLabel, GTK_RESPONSE_OK);
    // Other events are still served during this call, so code can run again beneath the caller.
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
}

void show_message_dialog(GtkWindow* parent, std::string_view title, std::string_view text, DialogKind kind,
                         bool modal, std::function<void()> on_closed) {
    GtkWidget* dialog = new_dialog(parent, title, text, kind, modal);
    gtk_dialog_add_button(GTK_DIALOG(dialog), kOkLabel, GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    // A message has nothing to decide, so the yes or no is dropped and closing it in whichever way
    // runs on_closed.
    show_non_blocking(dialog, [on_closed = std::move(on_closed)](bool) { on_closed(); });
}

void show_ask_dialog(GtkWindow* parent, std::string_view title, std::string_view text, DialogKind kind,
                     std::function<void(bool yes)> on_answer) {
    GtkWidget* dialog = new_dialog(parent, title, text, kind, true);
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), kNoLabel, GTK_RESPONSE_NO, kYesLabel, GTK_RESPONSE_YES, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);
    show_non_blocking(dialog, std::move(on_answer));
}

}  // namespace trolvin::shell
