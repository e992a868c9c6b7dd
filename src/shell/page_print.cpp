/*
 * Prints the web view's page, through GTK's dialog or straight to a PDF file under automation, and
 * reports the outcome through a callback. A heap-allocated PrintJob travels with the operation's
 * signals. It is freed together with the operation, either when the print finishes or at once when
 * the dialog is cancelled.
 */
#include "shell/page_print.h"

#include <memory>
#include <utility>

namespace trolvin::shell {

namespace {

constexpr char kPrintToFileVariable[] = "TROLVIN_PRINT_TO_FILE";

// WebKit emits "finished" after "failed" too. The flag lets the first report win, so the empty
// text from on_finished cannot hide an error.
struct PrintJob {
    std::function<void(const std::string&)> done;
    bool reported = false;

    void report(const std::string& error) {
        if (reported) return;
        reported = true;
        done(error);
    }
};

void on_failed(WebKitPrintOperation*, GError* error, gpointer data) {
    static_cast<PrintJob*>(data)->report(error != nullptr && error->message != nullptr ? error->message
                                                                                        : "Drucken fehlgeschlagen");
}

void on_finished(WebKitPrintOperation* operation, gpointer data) {
    auto* job = static_cast<PrintJob*>(data);
    job->report("");
    // Last use of the job: on_failed leaves it alive because this handler still follows.
    delete job;
    g_object_unref(operation);
}

// PDF into `file`, on the printer GTK's file back end offers.
GtkPrintSettings* file_settings(const char* file) {
    GtkPrintSettings* settings = gtk_print_settings_new();
    gtk_print_settings_set_printer(settings, "Print to File");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gchar* uri = g_filename_to_uri(file, nullptr, nullptr);
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    g_free(uri);
    return settings;
}

}  // namespace

void print_page(WebKitWebView* view, GtkWindow* parent, std::function<void(const std::string& error)> done) {
    WebKitPrintOperation* operation = webkit_print_operation_new(view);
    auto* job = new PrintJob{std::move(done)};
    g_signal_connect(operation, "failed", G_CALLBACK(on_failed), job);
    g_signal_connect(operation, "finished", G_CALLBACK(on_finished), job);

    const char* file = g_getenv(kPrintToFileVariable);
    // Both conditions must hold; the variable alone does not skip the dialog in a normal session.
    if (webkit_web_view_is_controlled_by_automation(view) && file != nullptr && *file != '\0') {
        GtkPrintSettings* settings = file_settings(file);
        // Must come before the print call, which uses the settings held by the operation.
        webkit_print_operation_set_print_settings(operation, settings);
        g_object_unref(settings);
        webkit_print_operation_print(operation);
        return;
    }
    // "finished" follows only a started print; a cancelled dialog ends here.
    if (webkit_print_operation_run_dialog(operation, parent) == WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL) {
        job->report("");
        delete job;
        g_object_unref(operation);
    }
}

}  // namespace trolvin::shell
