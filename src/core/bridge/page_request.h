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

// Which inventory the page works on: this PC's own, or another PC's, whose
// server the shell sends the page's commands to.
enum class PageTarget { own_inventory, other_inventory };

// What only the PC that owns an inventory does (backups, restores, files of
// that PC, printers' secrets, device tokens) asked of another PC's inventory.
inline constexpr char kOwnerOnlyText[] = "Nur am PC, dem das Inventar gehört.";

// A command of the page for the other PC's inventory: one the server offers,
// its arguments as JSON text, sent on by the shell.
struct PageForwardRequest {
    std::string command;
    std::string args_json;
};

// The window's connection to another PC's inventory: made from a pairing link
// (and an address, when given), ended, asked for, or the inventories
// announced on the local network listed.
struct PageConnectionRequest {
    enum class Kind { connect, disconnect, state, find };
    Kind kind = Kind::state;
    std::string pairing_link;
    std::string address;
};

// Either the answer (its JSON text, or the error string for the page), a
// dialog the shell shows before it answers, a request for the shell,
// printing the page, a command for another PC's inventory, or the connection to one.
using PageRequestOutcome = std::variant<Result<std::string>, PageDialogRequest, PageShellRequest, PagePrintRequest,
                                        PageForwardRequest, PageConnectionRequest>;

// On another PC's inventory, commands the server does not offer and the shell's
// file operations are refused with kOwnerOnlyText; the page's own files, its
// dialogs and printing stay this PC's.
PageRequestOutcome handle_page_request(std::string_view message_json, AppContext& app,
                                       PageTarget target = PageTarget::own_inventory);

// Runs the request's command, through dispatch, on the file the user chose;
// the answer names the file by its name alone: {"file": …, …}.
// An operation without a command is refused.
Result<std::string> run_on_chosen_file(const PageShellRequest& request, const std::filesystem::path& file,
                                       AppContext& app);

}  // namespace trolvin
