#pragma once

namespace trolvin::shell {

inline constexpr char kWebViewFolderVariable[] = "WEBVIEW2_USER_DATA_FOLDER";

// Points the web view's profile at <data dir>/WebView2: creates the folder when
// nothing is there (failures ignored) and exports it in WEBVIEW2_USER_DATA_FOLDER.
// Without a local application-data folder nothing is set and the web view
// keeps its default place.
void prepare_webview_data_folder();

}  // namespace trolvin::shell
