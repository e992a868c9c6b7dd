/*
 * Keeps a link's state, says and stores its changes, and leaves a probe's state out of the store.
 */
#include "links/stated_link.h"

#include <fmt/format.h>

namespace trolvin::links {

void StatedLink::line(std::string_view text) const { say_(fmt::format("Drucker „{}“: {}", printer_.name, text)); }

void StatedLink::set_link(const char* link, std::optional<std::string> message) {
    // A repeated loss with the same message neither adds a line nor writes again.
    if (state_.link == link && state_.message == message) return;
    state_.link = link;
    state_.message = std::move(message);
    line(state_.message ? fmt::format("{} – {}", link, *state_.message) : std::string(link));
    store_state();
}

void StatedLink::store_state() const {
    if (probe_) return;
    if (auto stored = store_link_state(app_, printer_.id, state_); !stored) line(stored.error());
}

void StatedLink::leave_off() {
    // Written directly instead of through set_link, so no line is said when a link ends.
    state_.link = link_status::kOff;
    state_.message.reset();
    state_.job.reset();
    store_state();
}

}  // namespace trolvin::links
