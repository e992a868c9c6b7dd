#pragma once

#include "core/support/app_context.h"

namespace trolvin::platform {

// The application handle without a window (the `call` subcommand): the
// platform's folders, and dialogs written to standard error.
class ConsoleAppContext : public AppContext {
public:
    std::expected<std::filesystem::path, std::string> local_app_data_dir() const override;
    std::expected<std::filesystem::path, std::string> roaming_app_data_dir() const override;
    void show_message_blocking(std::string_view title, std::string_view text, DialogKind kind) override;
};

}  // namespace trolvin::platform
