#pragma once

#include <webkit2/webkit2.h>

namespace trolvin::shell {

// The web context: its profile in the folder named by WEBVIEW2_USER_DATA_FOLDER
// (the web view's default place when unset) and the app's asset scheme.
WebKitWebContext* create_web_context();

// The main view on `context`, with the page's settings: no GPU compositing
// (saves memory; the page is plain documents), no developer tools.
WebKitWebView* create_web_view(WebKitWebContext* context, WebKitUserContentManager* content,
                               bool controlled_by_automation);

}  // namespace trolvin::shell
