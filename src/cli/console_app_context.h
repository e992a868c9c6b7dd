#pragma once

#include "core/support/system_app_context.h"

namespace trolvin {

// The application handle without a window (the `call` subcommand): dialogs
// are written to standard error.
class ConsoleAppContext : public SystemAppContext {
public:
    void show_message_blocking(std::string_view title, std::string_view text, DialogKind kind) override;

    // For the processes that run the printers' links.
    void look_up_secrets_apart() { secrets_apart_ = true; }
    bool looks_up_secrets_apart() const override { return secrets_apart_; }

private:
    bool secrets_apart_ = false;
};

}  // namespace trolvin
