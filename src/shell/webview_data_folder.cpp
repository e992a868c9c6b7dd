/*
 * Prepares the profile folder and publishes its path in the environment; when there is no folder,
 * the variable stays as it was.
 */
#include "shell/webview_data_folder.h"

#include "core/storage/data_dir.h"
#include "platform/environment.h"

namespace trolvin::shell {

std::optional<std::filesystem::path> prepare_webview_data_folder(const AppContext& app) {
    auto folder = prepare_webview_data_dir(app);
    if (!folder) return std::nullopt;
    platform::set_environment_variable(kWebViewFolderVariable, folder->c_str());
    return *folder;
}

}  // namespace trolvin::shell
