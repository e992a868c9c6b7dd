#pragma once

#include "core/support/system_app_context.h"

namespace trolvin {

// The application handle without a window (the `call` subcommand): dialogs
// are written to standard error.
class ConsoleAppContext : public SystemAppContext {
public:
    void show_message_blocking(std::string_view title, std::string_view text, DialogKind kind) override;
};

}  // namespace trolvin
