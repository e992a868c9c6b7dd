/*
 * Keeps the web view on the app's own page by answering two of its signals. The policy handler
 * lets a navigation through when is_app_uri accepts its address and ignores other ones, while
 * requests for a new window are ignored outright.
 */
#include "shell/navigation_lock.h"

#include "shell/asset_scheme.h"

namespace trolvin::shell {

namespace {

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
            WebKitNavigationAction* action =
                webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
            const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
            if (uri != nullptr && is_app_uri(uri)) {
                webkit_policy_decision_use(decision);
            } else {
                webkit_policy_decision_ignore(decision);
            }
            // TRUE marks the decision as made; FALSE would pass it on to WebKit's default
            // handling.
            return TRUE;
        }
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
            webkit_policy_decision_ignore(decision);
            return TRUE;
        default:
            return FALSE;  // responses: WebKit's own handling
    }
}

// Returning no widget means no new view is made, should a page's request for a window get this
// far.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

}  // namespace

void install_navigation_lock(WebKitWebView* view) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
}

}  // namespace trolvin::shell
