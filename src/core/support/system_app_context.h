#pragma once

#include "core/support/app_context.h"

namespace trolvin {

// The application handle on the user's real folders, as the platform names
// them. The window's handle and the console's derive from it and differ only
// in how they show a dialog.
class SystemAppContext : public AppContext {
public:
    std::expected<std::filesystem::path, std::string> local_app_data_dir() const override;
    std::expected<std::filesystem::path, std::string> roaming_app_data_dir() const override;
};

}  // namespace trolvin
