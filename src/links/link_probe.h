#pragma once

#include <glib.h>

#include <optional>
#include <string>
#include <string_view>

#include "core/printers/printer_state.h"
#include "core/printers/printer_store.h"
#include "core/support/app_context.h"

#include "links/link_messages.h"

namespace trolvin::links {

// "Verbindung testen": a `Link` made as a probe (it stores nothing; made as
// `Link(app, printer, say, probe, secret)`, once its own loop is the thread's)
// runs on that loop until it knows what it can tell, ten seconds at most, and
// what it found is the answer: its state, else "not reachable".
template <typename Link>
LinkState probe_on_own_loop(AppContext& app, const StoredPrinter& printer, std::optional<std::string> secret) {
    constexpr gint64 kProbeMicroseconds = 10 * G_USEC_PER_SEC;
    constexpr int kMostLeftovers = 100;
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    LinkState found;
    {
        Link link(app, printer, [](std::string_view) {}, true, std::move(secret));
        link.start();
        const gint64 deadline = g_get_monotonic_time() + kProbeMicroseconds;
        while (!link.probe_done() && g_get_monotonic_time() < deadline) g_main_context_iteration(context, TRUE);
        found = link.state();
        if (!link.probe_done()) {
            found.link = link_status::kError;
            found.message = kUnreachable;
        }
    }
    // What the ended link left on the loop (a cancelled exchange's last word) is let run out.
    for (int i = 0; i < kMostLeftovers && g_main_context_pending(context); ++i) g_main_context_iteration(context, FALSE);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    return found;
}

}  // namespace trolvin::links
