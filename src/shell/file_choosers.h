#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/bridge/shell_operations.h"

namespace trolvin::shell {

// The system's file dialog (GtkFileChooserNative: the portal's where there is
// one), modal over `parent`, shown without waiting. `on_chosen` gets the chosen
// file, or none when the dialog was cancelled.
void choose_file_to_save(GtkWindow* parent, std::string_view title, std::string_view suggested_name,
                         std::function<void(std::optional<std::filesystem::path>)> on_chosen);
// The open dialog offers `filters`, then every file.
void choose_file_to_open(GtkWindow* parent, std::string_view title, std::span<const FileFilter> filters,
                         std::function<void(std::optional<std::filesystem::path>)> on_chosen);

// Shows a folder in the file manager; the error is the system's message.
std::optional<std::string> show_folder(GtkWindow* parent, const std::filesystem::path& folder);

}  // namespace trolvin::shell
