/*
 * Picks the per-user data and configuration folders from the environment. It only builds paths and
 * neither creates nor checks the folders.
 */
#include "platform/user_folders.h"

#include <cstdlib>
#include <string_view>

namespace trolvin::platform {

namespace {

// XDG base directories: an absolute variable wins, else the fallback below $HOME.
std::expected<std::filesystem::path, std::string> xdg_folder(const char* variable, std::string_view fallback) {
    // An empty or relative value counts as unset. With HOME=/home/a and no XDG_DATA_HOME, the data
    // folder becomes /home/a/.local/share.
    if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/') {
        return std::filesystem::path(value);
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        return std::unexpected(std::string("weder ") + variable + " noch HOME ist gesetzt");
    }
    // `fallback` must be relative, since an absolute one would replace the home path.
    return std::filesystem::path(home) / fallback;
}

}  // namespace

std::expected<std::filesystem::path, std::string> local_app_data_folder() {
    return xdg_folder("XDG_DATA_HOME", ".local/share");
}

std::expected<std::filesystem::path, std::string> roaming_app_data_folder() {
    return xdg_folder("XDG_CONFIG_HOME", ".config");
}

}  // namespace trolvin::platform
