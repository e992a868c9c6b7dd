/*
 * Keeps one map entry per stored printer and brings it in line with the printer list at
 * construction and on each timer tick. A refresh builds a new map from the list, moving unchanged
 * entries over and making links for the rest, then swaps it in.
 */
#include "links/link_runner.h"

#include <fmt/format.h>

namespace trolvin::links {

namespace {

constexpr guint kRefreshSeconds = 3;

// What a link is made from; the pin is the link's own business.
bool same_device(const StoredPrinter& a, const StoredPrinter& b) {
    return a.name == b.name && a.kind == b.kind && a.host == b.host && a.port == b.port && a.file_port == b.file_port &&
           a.serial == b.serial && a.username == b.username && a.has_secret == b.has_secret;
}

}  // namespace

LinkRunner::LinkRunner(AppContext& app, EventLine say) : app_(app), say_(std::move(say)) {
    refresh();
    // The callback gets a bare pointer to this object, which is why the destructor removes the
    // timer.
    timer_ = g_timeout_add_seconds(kRefreshSeconds, on_refresh, this);
}

LinkRunner::~LinkRunner() {
    if (timer_ != 0) g_source_remove(timer_);
}

gboolean LinkRunner::on_refresh(gpointer data) {
    static_cast<LinkRunner*>(data)->refresh();
    return G_SOURCE_CONTINUE;
}

void LinkRunner::refresh() {
    auto printers = stored_printers(app_);
    // When the list cannot be read, the links already running stay untouched.
    if (!printers) return say_(printers.error());
    std::map<std::uint64_t, std::pair<StoredPrinter, std::unique_ptr<PrinterLink>>> next;
    for (const StoredPrinter& printer : *printers) {
        auto running = links_.find(printer.id);
        if (running != links_.end() && same_device(running->second.first, printer)) {
            // With links for 1 and 3 and a list of 1 and 2, entry 1 moves over here, 2 is made and
            // started below, and 3 stays behind in the old map.
            next.emplace(printer.id, std::move(running->second));
            continue;
        }
        auto link = make_link(app_, printer, say_);
        if (!link) {
            if (running == links_.end()) {
                say_(fmt::format("Drucker „{}“: für „{}“ gibt es noch keine Verbindung", printer.name, printer.kind));
            }
            // The empty entry remembers the printer, so it is neither tried nor reported again at
            // the next refresh unless its data changes.
            next.emplace(printer.id, std::pair{printer, nullptr});
            continue;
        }
        // A changed printer's old link ends before the new one connects.
        if (running != links_.end()) running->second.second.reset();
        link->start();
        next.emplace(printer.id, std::pair{printer, std::move(link)});
    }
    // Links not moved into the new map, those of deleted printers, end here.
    links_ = std::move(next);
}

}  // namespace trolvin::links
