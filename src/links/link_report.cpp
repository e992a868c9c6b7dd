/*
 * Keeps one printer's state in memory and passes on real changes: a setter compares first, then
 * updates the copy here, then stores it, and a changed link is also said as a line. A probe takes
 * the same path but stops before the store.
 */
#include "links/link_report.h"

#include <fmt/format.h>

namespace trolvin::links {

LinkReport::LinkReport(AppContext& app, const StoredPrinter& printer, EventLine say, bool probe)
    : app_(app), printer_id_(printer.id), printer_name_(printer.name), say_(std::move(say)), probe_(probe) {}

void LinkReport::line(std::string_view text) const { say_(fmt::format("Drucker „{}“: {}", printer_name_, text)); }

void LinkReport::set_link(const char* link, std::optional<std::string> message) {
    if (state_.link == link && state_.message == message) return;
    state_.link = link;
    state_.message = std::move(message);
    line(state_.message ? fmt::format("{} – {}", link, *state_.message) : std::string(link));
    store();
}

void LinkReport::set_job(std::optional<LiveJob> job, std::vector<ReportedTray> trays) {
    if (job == state_.job && trays == state_.trays) return;
    state_.job = std::move(job);
    state_.trays = std::move(trays);
    store();
}

// Hands over the trays already held, so that a change of the job alone leaves them as they are.
void LinkReport::set_job(std::optional<LiveJob> job) { set_job(std::move(job), state_.trays); }

void LinkReport::recorded(const Result<std::optional<Print>>& print) const {
    // An error is said, an empty result passes in silence, and a print gets its line, with a
    // request to weigh when its usages are empty.
    if (!print) return line(print.error());
    if (!*print) return;
    line(fmt::format("Druck „{}“ aufgezeichnet ({}, {} g){}", (*print)->name, (*print)->status, (*print)->grams,
                     (*print)->usages.empty() ? " – Verbrauch unbekannt – bitte wiegen" : ""));
}

void LinkReport::end() {
    // Set here and not through set_link, so ending says no line of its own.
    state_.link = link_status::kOff;
    state_.message.reset();
    state_.job.reset();
    store();
}

void LinkReport::store() const {
    if (probe_) return;
    if (auto stored = store_link_state(app_, printer_id_, state_); !stored) line(stored.error());
}

}  // namespace trolvin::links
