#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace trolvin::shell {

inline constexpr char kExportTitle[] = "Spulen exportieren";
inline constexpr char kExportPrintsTitle[] = "Drucke exportieren";
inline constexpr char kExportJournalTitle[] = "Protokoll exportieren";
inline constexpr char kImportTitle[] = "Spulen importieren";
inline constexpr char kPrintFileTitle[] = "Druck aus Datei";

// What an open dialog offers to choose.
enum class OpenFileKind { exchange, print_file };

// The system's file dialog (GtkFileChooserNative: the portal's where there is
// one), modal over `parent`, shown without waiting. `on_chosen` gets the chosen
// file, or none when the dialog was cancelled.
void choose_file_to_save(GtkWindow* parent, std::string_view title, std::string_view suggested_name,
                         std::function<void(std::optional<std::filesystem::path>)> on_chosen);
void choose_file_to_open(GtkWindow* parent, std::string_view title, OpenFileKind kind,
                         std::function<void(std::optional<std::filesystem::path>)> on_chosen);

// Shows a folder in the file manager; the error is the system's message.
std::optional<std::string> show_folder(GtkWindow* parent, const std::filesystem::path& folder);

}  // namespace trolvin::shell
