#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string_view>

#include "core/support/app_context.h"

namespace trolvin::shell {

inline constexpr char kOkLabel[] = "OK";
inline constexpr char kYesLabel[] = "Ja";
inline constexpr char kNoLabel[] = "Nein";

// A message with one "OK" button; returns when the user has closed it.
void run_message_dialog(GtkWindow* parent, std::string_view title, std::string_view text, DialogKind kind);

// Shown without waiting; the callback runs when the dialog is closed. A modal
// dialog keeps input away from the main window until then (the event loop runs on).
void show_message_dialog(GtkWindow* parent, std::string_view title, std::string_view text, DialogKind kind,
                         bool modal, std::function<void()> on_closed);
// `on_answer` receives true for "Ja", false for "Nein" and for a dialog closed any other way.
void show_ask_dialog(GtkWindow* parent, std::string_view title, std::string_view text, DialogKind kind,
                     std::function<void(bool yes)> on_answer);

}  // namespace trolvin::shell
