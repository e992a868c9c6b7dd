#pragma once

#include <webkit2/webkit2.h>

namespace trolvin::shell {

// The browser's own shortcuts (find, reload, print, view source, …) and its
// right-click menu would make the window behave like a browser; a script
// injected into every frame cancels them, and the view's own context menu
// (Back/Forward/Reload) is never shown.
extern const char kShortcutSuppressionScript[];

void install_shortcut_suppression(WebKitUserContentManager* content, WebKitWebView* view);

}  // namespace trolvin::shell
