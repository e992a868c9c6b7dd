#pragma once

#include <glib.h>

#include <functional>

namespace trolvin::links {

// The pause before a link tries again: it doubles from the first to the last
// and starts over once connected. Runs on the main context it was made for.
class RetryBackoff {
public:
    explicit RetryBackoff(GMainContext* context, guint first_seconds = 2, guint last_seconds = 60);
    ~RetryBackoff();
    RetryBackoff(const RetryBackoff&) = delete;
    RetryBackoff& operator=(const RetryBackoff&) = delete;

    // Calls `again` once after the pause; a retry already waiting stays as it is.
    void schedule(std::function<void()> again);
    void connected() { pause_ = first_; }
    void cancel();
    bool waiting() const { return source_ != 0; }

private:
    static gboolean on_due(gpointer data);

    GMainContext* context_;
    guint first_;
    guint last_;
    guint pause_;
    guint source_ = 0;
    std::function<void()> again_;
};

}  // namespace trolvin::links
