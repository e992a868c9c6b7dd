/*
 * Builds the WebKit context and then the view that lives on it. The asset scheme is registered on
 * the context before it is returned, so no view can load a page without it.
 */
#include "shell/web_view.h"

#include "shell/asset_scheme.h"

namespace trolvin::shell {

WebKitWebContext* create_web_context(const std::optional<std::filesystem::path>& profile_folder) {
    WebKitWebContext* context = nullptr;
    if (profile_folder) {
        const char* folder = profile_folder->c_str();
        // One folder serves both data and cache, so neither falls back to the default place.
        WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
            "base-data-directory", folder, "base-cache-directory", folder, nullptr);
        context = webkit_web_context_new_with_website_data_manager(data);
        // The context holds its own reference to the manager.
        g_object_unref(data);
    } else {
        context = webkit_web_context_new();
    }
    register_asset_scheme(context);
    return context;
}

WebKitWebView* create_web_view(WebKitWebContext* context, WebKitUserContentManager* content,
                               bool controlled_by_automation) {
    // These properties can be set only during construction, hence g_object_new with its
    // null-terminated list.
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                              content, "is-controlled-by-automation", controlled_by_automation,
                                              nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    return view;
}

}  // namespace trolvin::shell
