#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <variant>

#include "core/support/app_context.h"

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

// Success: the answer as JSON text. Failure: the error string for the page.
using PageAnswer = std::expected<std::string, std::string>;
using PageRequestOutcome = std::variant<PageAnswer, PageDialogRequest>;

PageRequestOutcome handle_page_request(std::string_view message_json, AppContext& app);

}  // namespace trolvin
