#pragma once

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

// The page asks to be printed: the shell runs the web view's print operation.
struct PagePrintRequest {};

// Either the answer (its JSON text, or the error string for the page), a
// dialog the shell shows before it answers, or printing the page.
using PageRequestOutcome = std::variant<Result<std::string>, PageDialogRequest, PagePrintRequest>;

PageRequestOutcome handle_page_request(std::string_view message_json, AppContext& app);

}  // namespace trolvin
