#pragma once

#include <glib.h>

#include <functional>

#include "core/printers/printer_state.h"
#include "links/link_messages.h"

namespace trolvin::links {

// A main context of its own for this thread while it lives, so that a probe
// runs no other sources of the caller's loop (the window's) meanwhile.
class OwnLoop {
public:
    OwnLoop();
    ~OwnLoop();
    OwnLoop(const OwnLoop&) = delete;
    OwnLoop& operator=(const OwnLoop&) = delete;

    // Runs the context until `done` says so; false when ten seconds passed first.
    bool run_until(const std::function<bool()>& done);

private:
    GMainContext* context_;
};

// A link made by `make` on a loop of its own, run until its probe knows what
// it can tell (`probe_done()`), within ten seconds; what it found (`state()`).
template <typename MakeLink>
LinkState probe_on_own_loop(MakeLink make) {
    OwnLoop loop;
    auto link = make();
    link->start();
    const bool done = loop.run_until([&] { return link->probe_done(); });
    LinkState found = link->state();
    if (!done) {
        found.link = link_status::kError;
        found.message = kUnreachable;
    }
    return found;
}

}  // namespace trolvin::links
