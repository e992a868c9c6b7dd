#pragma once

#include <glib.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/printers/printer_state.h"
#include "links/link_messages.h"
#include "links/printer_link.h"

namespace trolvin::links {

// A probe's link, made by `make` on a main context of its own, runs until it
// knows what it can tell (`probe_done`) or ten seconds pass; its state then
// is what was found. Nothing of the window's or the monitor's loop runs meanwhile.
template <typename Make>
LinkState probe_on_own_loop(Make make) {
    constexpr gint64 kProbeMicroseconds = 10 * G_USEC_PER_SEC;
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    LinkState found;
    {
        auto link = make();
        link->start();
        // Wakes the loop at the deadline even when nothing else happens.
        GSource* deadline_source = g_timeout_source_new(kProbeMicroseconds / 1000);
        g_source_set_callback(deadline_source, [](gpointer) { return G_SOURCE_REMOVE; }, nullptr, nullptr);
        g_source_attach(deadline_source, context);
        const gint64 deadline = g_get_monotonic_time() + kProbeMicroseconds;
        while (!link->probe_done() && g_get_monotonic_time() < deadline) g_main_context_iteration(context, TRUE);
        g_source_destroy(deadline_source);
        g_source_unref(deadline_source);
        found = link->state();
        if (!link->probe_done()) {
            found.link = link_status::kError;
            found.message = kUnreachable;
        }
    }
    // What the ended link cancelled finishes here, not never.
    while (g_main_context_iteration(context, FALSE)) {
    }
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    return found;
}

// Every kind's link is made as `Link(app, printer, say, probe, secret)`: a
// running link reads the stored secret itself, a probe is given the one to try
// and says nothing.
template <typename Link>
std::unique_ptr<PrinterLink> make_running_link(AppContext& app, const StoredPrinter& printer, EventLine say) {
    return std::make_unique<Link>(app, printer, std::move(say), false, std::nullopt);
}

template <typename Link>
LinkState probe_with_link(AppContext& app, const StoredPrinter& printer, std::optional<std::string> secret) {
    return probe_on_own_loop(
        [&] { return std::make_unique<Link>(app, printer, [](std::string_view) {}, true, std::move(secret)); });
}

}  // namespace trolvin::links
