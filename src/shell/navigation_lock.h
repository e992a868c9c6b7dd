#pragma once

#include <webkit2/webkit2.h>

namespace trolvin::shell {

// The view shows the app's own page only: navigation anywhere but
// app://localhost/ and every new window are refused.
void install_navigation_lock(WebKitWebView* view);

}  // namespace trolvin::shell
