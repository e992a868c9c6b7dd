#pragma once

#include <glib.h>

#include <functional>

namespace trolvin::links {

// Every link's pause after a loss: from 2 s, doubling, to a minute at most.
inline constexpr guint kFirstRetrySeconds = 2;
inline constexpr guint kLastRetrySeconds = 60;

// The next try of a link after a loss, on the loop of the thread that made
// it: the pause doubles from `first_s` up to `last_s` and starts over after
// `reset` (a connection that worked). One try is pending at most.
class RetryBackoff {
public:
    RetryBackoff(guint first_s = kFirstRetrySeconds, guint last_s = kLastRetrySeconds);
    ~RetryBackoff();
    RetryBackoff(const RetryBackoff&) = delete;
    RetryBackoff& operator=(const RetryBackoff&) = delete;

    // `again` runs after the pause; a try already pending stays as it is.
    void schedule(std::function<void()> again);
    void reset() { next_s_ = first_s_; }
    void cancel();
    bool pending() const { return source_ != nullptr; }
    // The pause the next `schedule` waits.
    guint next_pause_s() const { return next_s_; }

private:
    static gboolean on_due(gpointer data);

    guint first_s_;
    guint last_s_;
    guint next_s_;
    GMainContext* context_;
    GSource* source_ = nullptr;
    std::function<void()> again_;
};

}  // namespace trolvin::links
