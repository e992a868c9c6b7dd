#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>

namespace trolvin::shell {

// The web context: its profile in `profile_folder` (the web view's default
// place without one) and the app's asset scheme.
WebKitWebContext* create_web_context(const std::optional<std::filesystem::path>& profile_folder);

// The main view on `context`, with the page's settings: no GPU compositing
// (saves memory; the page is plain documents), no developer tools.
WebKitWebView* create_web_view(WebKitWebContext* context, WebKitUserContentManager* content,
                               bool controlled_by_automation);

}  // namespace trolvin::shell
