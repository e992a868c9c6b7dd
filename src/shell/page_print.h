#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace trolvin::shell {

// Prints the page through the web view's print operation and GTK's print
// dialog (which also writes PDF files). `done` learns the outcome once: an
// empty text when printed or cancelled, else the error.
//
// Under WebDriver (the view controlled by automation) with
// TROLVIN_PRINT_TO_FILE naming a file, the page is written there as PDF
// without a dialog: the end-to-end tests read their labels back that way.
// The page never names the file.
void print_page(WebKitWebView* view, GtkWindow* parent, std::function<void(const std::string& error)> done);

}  // namespace trolvin::shell
