/*
 * Forwards both folder questions to the platform layer on each call and keeps no state of its own.
 */
#include "core/support/system_app_context.h"

#include "platform/user_folders.h"

namespace trolvin {

std::expected<std::filesystem::path, std::string> SystemAppContext::local_app_data_dir() const {
    return platform::local_app_data_folder();
}

std::expected<std::filesystem::path, std::string> SystemAppContext::roaming_app_data_dir() const {
    return platform::roaming_app_data_folder();
}

}  // namespace trolvin
