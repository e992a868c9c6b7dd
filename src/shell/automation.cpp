/*
 * Lets a WebKit automation session drive the existing main view instead of a new one. When a
 * session starts, it is given the app's name and version and a handler that supplies that view.
 */
#include "shell/automation.h"

#include <cstdio>

#include "version.h"

namespace trolvin::shell {

namespace {

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer main_view) {
    // The pointer is read only now, so the view may be created after allow_automation; the
    // variable holding it must still exist.
    return *static_cast<WebKitWebView**>(main_view);
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer main_view) {
    unsigned major = 0, minor = 0, micro = 0;
    // "1.4.2" gives 1, 4 and 2; parts that don't parse stay 0.
    std::sscanf(kVersion, "%u.%u.%u", &major, &minor, &micro);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, kAutomationName);
    webkit_application_info_set_version(info, major, minor, micro);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), main_view);
}

}  // namespace

void allow_automation(WebKitWebContext* context, WebKitWebView** main_view) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), main_view);
}

}  // namespace trolvin::shell
