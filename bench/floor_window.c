/* The floor of the window figures: the least a WebKitGTK program does to show
 * a page. One GTK window of Trolvin's size holding one web view with Trolvin's
 * rendering setting, showing a static page with a number. With --automation it
 * can be driven by WebKitWebDriver exactly like `trolvin --automation`.
 *
 * The page marks "floor-shown" in its own timeline after the first frame that
 * shows the number, so the harness reads the same kind of figure from both. */
#include <gtk/gtk.h>
#include <string.h>
#include <webkit2/webkit2.h>

static const char kPage[] =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Floor</title>"
    "<style>body{font-family:sans-serif;margin:24px}.big-number{font-size:48px;font-weight:700}</style>"
    "</head><body><h2>Bestand (Spulen)</h2><div class=\"big-number\">6</div>"
    "<script>requestAnimationFrame(() => setTimeout(() => performance.mark('floor-shown'), 0));</script>"
    "</body></html>";

static WebKitWebView *the_view;

static WebKitWebView *on_create_web_view(WebKitAutomationSession *session, gpointer data) {
    (void)session;
    (void)data;
    return the_view;
}

static void on_automation_started(WebKitWebContext *context, WebKitAutomationSession *session, gpointer data) {
    (void)context;
    (void)data;
    /* The name WebKitWebDriver matches against the session's browserName: the
     * e2e harness asks for Trolvin's, so the benchmarks set it to that. */
    const char *name = g_getenv("FLOOR_WINDOW_AUTOMATION_NAME");
    WebKitApplicationInfo *info = webkit_application_info_new();
    webkit_application_info_set_name(info, name != NULL && name[0] != '\0' ? name : "floor-window");
    webkit_application_info_set_version(info, 1, 0, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), NULL);
}

int main(int argc, char **argv) {
    gboolean automation = argc > 1 && strcmp(argv[1], "--automation") == 0;
    gtk_init(&argc, &argv);

    WebKitWebContext *context = webkit_web_context_new();
    if (automation) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), NULL);
    }
    the_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "is-controlled-by-automation", automation, NULL));
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(the_view),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1440, 900);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(the_view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    g_signal_connect_swapped(the_view, "close", G_CALLBACK(gtk_widget_destroy), window);
    gtk_widget_show_all(window);
    webkit_web_view_load_html(the_view, kPage, "about:blank");

    gtk_main();
    g_object_unref(context);
    return 0;
}
