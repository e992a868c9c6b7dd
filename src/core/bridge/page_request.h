#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "core/support/app_context.h"
#include "core/support/result.h"

namespace trolvin {

// One message from the page: {op, ...}. Commands and file operations are
// answered here; the two dialogs need the window, so they come back to the
// shell as a request to show one.
struct PageDialogRequest {
    bool ask = false;  // yes/no instead of a single OK
    std::string text;
    std::string title;
    DialogKind kind = DialogKind::info;
};

// What only the shell can do for the page: pick a file in its native dialog
// or take the one dropped on the window (the page never names a path) and run
// a command on it, or open the backup folder in the file manager.
struct PageShellRequest {
    enum class Kind {
        export_spools,      // save dialog, then export_spools in `format`
        export_prints,      // save dialog, then export_prints in `format`
        export_journal,     // save dialog, then export_journal in `format`
        preview_import,     // open dialog, then import_spools as a preview; the shell keeps the file
        import_chosen,      // import_spools for real on the file of the last preview
        open_backup_folder,
        read_print_file,    // open dialog for a sliced file, then read_print_file on it
        read_dropped_file,  // read_print_file on the file last dropped on the window
    };
    Kind kind = Kind::export_spools;
    std::string format;
};

// The page asks to be printed: the shell runs the web view's print operation.
struct PagePrintRequest {};

// Either the answer (its JSON text, or the error string for the page), a
// dialog the shell shows before it answers, a request for the shell, or
// printing the page.
using PageRequestOutcome = std::variant<Result<std::string>, PageDialogRequest, PageShellRequest, PagePrintRequest>;

PageRequestOutcome handle_page_request(std::string_view message_json, AppContext& app);

// Runs the request's command, through dispatch, on the file the user chose;
// the answer names the file by its name alone: {"file": …, …}.
Result<std::string> run_on_chosen_file(const PageShellRequest& request, const std::filesystem::path& file,
                                       AppContext& app);

}  // namespace trolvin
