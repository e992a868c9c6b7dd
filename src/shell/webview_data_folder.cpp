#include "shell/webview_data_folder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/storage/data_dir.h"
#include "platform/user_folders.h"

namespace fs = std::filesystem;

namespace trolvin::shell {

void prepare_webview_data_folder() {
    auto local = platform::local_app_data_folder();
    if (!local) return;
    const fs::path folder = *local / kAppIdentifier / "WebView2";
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(folder, ec))) {
        fs::create_directories(folder, ec);  // the web view falls back on its own when this fails
    }
    ::setenv(kWebViewFolderVariable, folder.c_str(), 1);
}

}  // namespace trolvin::shell
