#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace trolvin {

// Where the file of a shell operation comes from. The page never names a path:
// the shell asks the user, or takes one it holds.
enum class FileSource {
    save_dialog,    // the user names the file to write
    open_dialog,    // the user picks the file to read
    dropped_file,   // the file last dragged onto the window
    previewed_file, // the file of the last preview (`keeps_file`)
    backup_folder,  // no file: the backup folder is shown in the file manager
};

// What an open dialog offers: a label and its name patterns.
struct FileFilter {
    std::string_view label;
    std::span<const std::string_view> patterns;
};

// One shell operation the page sends as {op, ...}: where its file comes from,
// the dialog's title and what it offers or proposes, and the command run on
// the file through dispatch. The answer reaches the page as the command's
// answer beside the file's name alone, {"file": …, …} ({"file", "count"} for a
// number), or null when the dialog was cancelled; the backup folder answers null.
struct ShellOperation {
    std::string_view op;
    FileSource source;
    std::string_view title = {};           // of the dialog
    std::string_view suggested_stem = {};  // save: the file name proposed, before the format's extension
    std::span<const FileFilter> filters = {};  // open: the choices offered before "Alle Dateien"
    std::string_view command = {};
    bool takes_format = false;              // the page's `format` goes to the command
    std::optional<bool> dry_run = {};       // the command's `dry_run`, when it takes one
    bool keeps_file = false;                // the file stays for a later `previewed_file`
    std::string_view without_file = {};     // the error when there is no file to take
};

inline constexpr std::array<std::string_view, 4> kExchangePatterns = {"*.csv", "*.CSV", "*.json", "*.JSON"};
// Every extension of kPrintFileExtensions (core/print_files/print_file_formats.h)
// in lower and upper case; a test holds the two together.
inline constexpr std::array<std::string_view, 14> kPrintFilePatterns = {
    "*.gcode", "*.GCODE", "*.gco",   "*.GCO",   "*.g",     "*.G",          "*.gcode.gz",
    "*.GCODE.GZ", "*.gco.gz", "*.GCO.GZ", "*.3mf", "*.3MF", "*.gcode.3mf", "*.GCODE.3MF"};
inline constexpr std::array kExchangeFilters = {FileFilter{"Tabellen und JSON (*.csv, *.json)", kExchangePatterns}};
inline constexpr std::array kPrintFileFilters = {
    FileFilter{"G-code und 3MF (*.gcode, *.gco, *.g, *.gcode.gz, *.gco.gz, *.3mf, *.gcode.3mf)", kPrintFilePatterns}};

// Every shell operation the page may send. A new one is one row.
inline constexpr std::array kShellOperations = {
    ShellOperation{.op = "export_spools", .source = FileSource::save_dialog, .title = "Spulen exportieren",
                   .suggested_stem = "trolvin-spulen", .command = "export_spools", .takes_format = true},
    ShellOperation{.op = "export_prints", .source = FileSource::save_dialog, .title = "Drucke exportieren",
                   .suggested_stem = "trolvin-drucke", .command = "export_prints", .takes_format = true},
    ShellOperation{.op = "export_journal", .source = FileSource::save_dialog, .title = "Protokoll exportieren",
                   .suggested_stem = "trolvin-protokoll", .command = "export_journal", .takes_format = true},
    ShellOperation{.op = "preview_import", .source = FileSource::open_dialog, .title = "Spulen importieren",
                   .filters = kExchangeFilters, .command = "import_spools", .dry_run = true, .keeps_file = true},
    ShellOperation{.op = "import_chosen", .source = FileSource::previewed_file, .command = "import_spools",
                   .dry_run = false, .without_file = "Es ist keine Datei zum Importieren gewählt."},
    ShellOperation{.op = "choose_print_file", .source = FileSource::open_dialog, .title = "Druck aus Datei",
                   .filters = kPrintFileFilters, .command = "read_print_file"},
    ShellOperation{.op = "read_dropped_file", .source = FileSource::dropped_file, .command = "read_print_file",
                   .without_file = "Es wurde keine Datei auf das Fenster gezogen."},
    ShellOperation{.op = "open_backup_folder", .source = FileSource::backup_folder},
};

// The row of `op`, or none.
inline const ShellOperation* find_shell_operation(std::string_view op) {
    for (const ShellOperation& operation : kShellOperations) {
        if (operation.op == op) return &operation;
    }
    return nullptr;
}

}  // namespace trolvin
