#pragma once

#include <filesystem>
#include <optional>

#include "core/support/app_context.h"

namespace trolvin::shell {

inline constexpr char kWebViewFolderVariable[] = "WEBVIEW2_USER_DATA_FOLDER";

// The web view's profile folder (prepare_webview_data_dir), also exported in
// WEBVIEW2_USER_DATA_FOLDER; call it before GTK starts threads. Without a local
// application-data folder there is none, and the web view keeps its default place.
std::optional<std::filesystem::path> prepare_webview_data_folder(const AppContext& app);

}  // namespace trolvin::shell
