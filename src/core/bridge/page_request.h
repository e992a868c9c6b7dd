#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "core/bridge/shell_operations.h"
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

// What only the shell can do for the page (a row of kShellOperations): pick a
// file in its native dialog or take one it holds (the page never names a
// path) and run the row's command on it, or open the backup folder.
struct PageShellRequest {
    const ShellOperation* operation = nullptr;
    std::string format;  // for the rows that take one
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
// An operation without a command is refused.
Result<std::string> run_on_chosen_file(const PageShellRequest& request, const std::filesystem::path& file,
                                       AppContext& app);

}  // namespace trolvin
