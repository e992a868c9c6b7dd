/*
 * Keeps browser behaviour out of the page at two levels: a script cancels the key and right-click
 * events inside the frames, and a GTK signal handler stops WebKit's own menu. The script only
 * prevents the default action and does not stop propagation, so the page's own key handlers still
 * see the event. Modifiers must match exactly: Ctrl+F is cancelled, Ctrl+Shift+F is not listed and
 * passes.
 */
#include "shell/shortcut_suppression.h"

namespace trolvin::shell {

// Each entry: the key (compared case-insensitively, by its name or, when the
// web view cannot name it, by its physical key) and the modifiers that must
// be down — Alt, Ctrl, Meta, Shift; all others must be up.
const char kShortcutSuppressionScript[] = R"JS((() => {
  const entries = [
    ['F3', ''], ['f', 'C'], ['g', 'C'], ['g', 'CS'],
    ['F7', ''],
    ['i', 'CS'],
    ['j', 'C'],
    ['Tab', 'S'],
    ['F5', ''], ['F5', 'C'], ['F5', 'S'], ['r', 'C'], ['r', 'CS'],
    ['u', 'C'],
    ['o', 'C'],
    ['p', 'C'], ['p', 'CS'],
  ];
  // GTK hands Shift+Tab over as ISO_Left_Tab, which reaches the page as an
  // unidentified key; the physical key (code) still says Tab.
  const keyName = (event) => {
    const key = typeof event.key === 'string' ? event.key : '';
    if (key !== '' && key !== 'Unidentified' && key !== 'ISO_Left_Tab') return key;
    const code = typeof event.code === 'string' ? event.code : '';
    return code.startsWith('Key') ? code.slice(3) : code;
  };
  const matches = (event, [key, modifiers]) =>
    keyName(event).toLowerCase() === key.toLowerCase() &&
    event.altKey === modifiers.includes('A') &&
    event.ctrlKey === modifiers.includes('C') &&
    event.metaKey === modifiers.includes('M') &&
    event.shiftKey === modifiers.includes('S');
  window.addEventListener('keydown', (event) => {
    if (entries.some((entry) => matches(event, entry))) event.preventDefault();
  }, true);
  window.addEventListener('contextmenu', (event) => event.preventDefault(), true);
})();)JS";

namespace {

// TRUE tells WebKit that the signal is handled, so it shows no menu.
gboolean refuse_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
    return TRUE;
}

}  // namespace

// Call it before the first page is loaded, since the script is injected at document start. The
// view must use this same content manager, or the script never reaches its pages.
void install_shortcut_suppression(WebKitUserContentManager* content, WebKitWebView* view) {
    WebKitUserScript* script =
        webkit_user_script_new(kShortcutSuppressionScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    // The manager keeps its own reference, so ours is dropped.
    webkit_user_script_unref(script);
    g_signal_connect(view, "context-menu", G_CALLBACK(refuse_context_menu), nullptr);
}

}  // namespace trolvin::shell
