#include <fmt/format.h>
#include <glib-unix.h>
#include <glib.h>

#include <csignal>
#include <memory>
#include <type_traits>

#include "core/printers/monitor_lock.h"
#include "core/support/diagnostics.h"
#include "core/printers/printer_test.h"
#include "links/link_runner.h"
#include "links/printer_link.h"
#include "platform/file_lock.h"
#include "platform/links_module.h"

namespace {

gboolean quit_loop(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

void event_line(std::string_view line) { trolvin::warn_line(line); }

// The links the window runs while it is open, and the lock that keeps a
// monitor from opening second connections meanwhile.
struct WindowLinks {
    trolvin::platform::FileLock lock;
    trolvin::links::LinkRunner runner;
};

}  // namespace

// The links of every stored printer on a main loop of their own, until
// SIGTERM or SIGINT.
extern "C" __attribute__((visibility("default"))) int trolvin_links_run_monitor(trolvin::AppContext* app) {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_unix_signal_add(SIGTERM, quit_loop, loop);
    g_unix_signal_add(SIGINT, quit_loop, loop);
    {
        trolvin::links::LinkRunner runner(*app, event_line);
        trolvin::warn_line(fmt::format("Monitor läuft: {} Drucker", runner.running()));
        g_main_loop_run(loop);
    }
    g_main_loop_unref(loop);
    trolvin::warn_line("Monitor beendet");
    return 0;
}

// The window's links on its own loop, unless a monitor runs: null then.
extern "C" __attribute__((visibility("default"))) void* trolvin_links_start_in_window(trolvin::AppContext* app) {
    auto lock_file = trolvin::monitor_lock_path(*app);
    if (!lock_file) return nullptr;
    auto lock = trolvin::platform::FileLock::try_acquire(*lock_file);
    if (!lock) {
        trolvin::warn_line("Ein Monitor läuft: das Fenster zeigt seinen Stand");
        return nullptr;
    }
    return new WindowLinks{std::move(*lock), trolvin::links::LinkRunner(*app, event_line)};
}

extern "C" __attribute__((visibility("default"))) void trolvin_links_stop_in_window(void* links) {
    delete static_cast<WindowLinks*>(links);
}

// The links beside a server on its loop; the caller holds the monitor lock.
extern "C" __attribute__((visibility("default"))) void* trolvin_links_start_held(trolvin::AppContext* app) {
    auto* runner = new trolvin::links::LinkRunner(*app, event_line);
    trolvin::warn_line(fmt::format("Monitor läuft: {} Drucker", runner->running()));
    return runner;
}

extern "C" __attribute__((visibility("default"))) void trolvin_links_stop_held(void* links) {
    delete static_cast<trolvin::links::LinkRunner*>(links);
}

static_assert(std::is_same_v<decltype(&trolvin_links_start_held), trolvin::platform::StartWindowLinksFunction>);
static_assert(std::is_same_v<decltype(&trolvin_links_stop_held), trolvin::platform::StopWindowLinksFunction>);
static_assert(std::is_same_v<decltype(&trolvin_links_run_monitor), trolvin::platform::RunMonitorFunction>);
static_assert(std::is_same_v<decltype(&trolvin_links_start_in_window), trolvin::platform::StartWindowLinksFunction>);
static_assert(std::is_same_v<decltype(&trolvin_links_stop_in_window), trolvin::platform::StopWindowLinksFunction>);

// One connection to the printer as given, for "Verbindung testen".
extern "C" __attribute__((visibility("default"))) void trolvin_links_test_printer(
    trolvin::AppContext* app, const trolvin::StoredPrinter* printer, const std::optional<std::string>* secret,
    trolvin::LinkState* found) {
    *found = trolvin::links::probe_printer(*app, *printer, *secret);
}

static_assert(std::is_same_v<decltype(&trolvin_links_test_printer), trolvin::TestPrinterFunction>);
