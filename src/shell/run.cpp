/*
 * Starts the window program and carries it from first preparation to exit code. run sets up the
 * environment, GTK and the application, then blocks in the event loop; the "activate" signal calls
 * on_activate there, which builds the view, the window and the bridge and then runs setup_app.
 * Both work on one Shell on run's stack, which therefore has to outlive the loop. Failures inside
 * the loop are reported back through its exit_code.
 */
#include "shell/run.h"

#include <fmt/format.h>

#include <filesystem>
#include <optional>

#include "core/network/current_tls.h"
#include "core/support/diagnostics.h"
#include "platform/links_module.h"
#include "shell/app_menu.h"
#include "shell/asset_scheme.h"
#include "shell/automation.h"
#include "shell/bridge_transport.h"
#include "shell/gtk_app_context.h"
#include "shell/main_window.h"
#include "shell/navigation_lock.h"
#include "shell/setup_app.h"
#include "shell/shortcut_suppression.h"
#include "shell/web_view.h"
#include "shell/webview_data_folder.h"

namespace trolvin::shell {

namespace {

constexpr char kApplicationId[] = "app.trolvin.Trolvin";

// The order of the members matters: `bridge` is constructed with `app`, so `app` has to be
// declared before it, and is destroyed after it.
struct Shell {
    explicit Shell(ShellOptions shell_options) : options(shell_options), bridge(app) {}

    ShellOptions options;
    GtkAppContext app;
    std::optional<std::filesystem::path> webview_folder;
    BridgeTransport bridge;
    WebKitWebView* view = nullptr;
    platform::WindowLinks links;
    int exit_code = 0;
};

// Quitting lets g_application_run return normally with status 0, so the failure is kept in
// exit_code, which run returns in that case.
void fail_setup(Shell& shell, const std::string& error) {
    warn_line(fmt::format("Fehler beim Einrichten der Anwendung: {}", error));
    shell.exit_code = 1;
    g_application_quit(G_APPLICATION(shell.app.application()));
}

void on_activate(GtkApplication* application, gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    // A set view means the window was already built: a repeated activation only brings it to the
    // front instead of building a second one.
    if (shell.view != nullptr) {
        gtk_window_present(shell.app.main_window());
        return;
    }

    WebKitWebContext* context = create_web_context(shell.webview_folder);
    // The view does not exist yet, so automation gets the address of the pointer, which is filled
    // in two lines further down.
    if (shell.options.automation) allow_automation(context, &shell.view);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    shell.view = create_web_view(context, content, shell.options.automation);
    install_shortcut_suppression(content, shell.view);
    install_navigation_lock(shell.view);
    shell.bridge.attach(content, shell.view);
    // Drops the references from creating these two, which is possible only after the last use of
    // them here.
    g_object_unref(content);
    g_object_unref(context);

    const MainWindow window = create_main_window(application, shell.view);
    shell.app.set_main_window(window.window);
    gtk_widget_show_all(GTK_WIDGET(window.window));
    webkit_web_view_load_uri(shell.view, kStartPage);

    // The page loads meanwhile, but none of its messages is answered before this returns.
    if (auto ready = setup_app(shell.app, window.content); !ready) {
        fail_setup(shell, ready.error());
        return;
    }
    // Reached only when setup_app succeeded; after a failed setup the bridge stays closed while
    // the loop winds down.
    shell.bridge.open();
    // The printers' links run on this loop while the window is open, unless a monitor runs them.
    if (auto links = platform::start_window_links_through_module(shell.app)) {
        shell.links = *links;
    } else {
        // Missing printer links cost a warning only; the window stays usable and the exit code is
        // unchanged.
        warn_line(fmt::format("Die Drucker werden nicht verbunden: {}", links.error()));
    }
}

}  // namespace

int run(const ShellOptions& options) {
    Shell shell(options);
    // Exported while this is the only thread: GTK's threads read the environment.
    shell.webview_folder = prepare_webview_data_folder(shell.app);
    // The window may serve: TLS below 1.2 is refused before GLib's TLS backend loads.
    g_setenv(kTlsPriorityVariable, kCurrentTlsOnly, TRUE);

    g_set_prgname("trolvin");
    g_set_application_name("Trolvin");
    // Unlike gtk_init, the check returns on a missing display, so the program can print its own
    // message and answer 1.
    if (!gtk_init_check(nullptr, nullptr)) {
        warn_line("Trolvin kann nicht ausgeführt werden: die grafische Oberfläche lässt sich nicht öffnen "
                  "(keine Anzeige verfügbar, DISPLAY prüfen)");
        return 1;
    }

    // With NON_UNIQUE each start runs its own instance instead of handing its activation to one
    // already running.
    GtkApplication* application = gtk_application_new(kApplicationId, G_APPLICATION_NON_UNIQUE);
    shell.app.set_application(application);
    g_signal_connect(application, "activate", G_CALLBACK(on_activate), &shell);
    // The program's own options are handled by main; GApplication sees none.
    char program[] = "trolvin";
    char* argv[] = {program, nullptr};
    const int status = g_application_run(G_APPLICATION(application), 1, argv);
    // The links run on the loop and were started with shell.app, so they are stopped before the
    // application is released and the Shell is destroyed.
    if (shell.links.links != nullptr) shell.links.stop(shell.links.links);
    g_object_unref(application);
    // A failing loop status takes precedence over exit_code; otherwise exit_code is 0, or 1 after
    // fail_setup.
    if (status != 0) {
        warn_line(fmt::format("Trolvin kann nicht ausgeführt werden: die Ereignisschleife endete mit Code {}", status));
        return status;
    }
    return shell.exit_code;
}

}  // namespace trolvin::shell
