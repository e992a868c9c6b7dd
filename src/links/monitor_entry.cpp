#include <fmt/format.h>
#include <glib-unix.h>
#include <glib.h>

#include <csignal>
#include <memory>
#include <type_traits>
#include <vector>

#include "core/printers/printer_store.h"
#include "core/support/diagnostics.h"
#include "links/printer_link.h"
#include "platform/links_module.h"

namespace {

gboolean quit_loop(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

}  // namespace

// The links of every stored printer on a main loop of their own, until
// SIGTERM or SIGINT.
extern "C" __attribute__((visibility("default"))) int trolvin_links_run_monitor(trolvin::AppContext* app) {
    auto printers = trolvin::stored_printers(*app);
    if (!printers) {
        trolvin::warn_line(printers.error());
        return 1;
    }
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_unix_signal_add(SIGTERM, quit_loop, loop);
    g_unix_signal_add(SIGINT, quit_loop, loop);
    std::vector<std::unique_ptr<trolvin::links::PrinterLink>> links;
    for (const trolvin::StoredPrinter& printer : *printers) {
        auto link = trolvin::links::make_link(*app, printer, [](std::string_view line) { trolvin::warn_line(line); });
        if (!link) {
            trolvin::warn_line(fmt::format("Drucker „{}“: für „{}“ gibt es noch keine Verbindung", printer.name, printer.kind));
            continue;
        }
        link->start();
        links.push_back(std::move(link));
    }
    trolvin::warn_line(fmt::format("Monitor läuft: {} Drucker", links.size()));
    g_main_loop_run(loop);
    links.clear();
    g_main_loop_unref(loop);
    trolvin::warn_line("Monitor beendet");
    return 0;
}

static_assert(std::is_same_v<decltype(&trolvin_links_run_monitor), trolvin::platform::RunMonitorFunction>);
