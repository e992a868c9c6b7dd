#pragma once

#include <webkit2/webkit2.h>

namespace trolvin::shell {

// The name WebDriver clients ask for as browserName.
inline constexpr char kAutomationName[] = "trolvin";

// Lets WebKitWebDriver drive the main view. Only for `trolvin --automation`:
// once allowed, any local process could take over the app.
void allow_automation(WebKitWebContext* context, WebKitWebView** main_view);

}  // namespace trolvin::shell
