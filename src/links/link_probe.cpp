/*
 * Gives the calling thread a main context of its own and turns it until a condition holds or ten
 * seconds have passed.
 */
#include "links/link_probe.h"

namespace trolvin::links {

OwnLoop::OwnLoop() : context_(g_main_context_new()) { g_main_context_push_thread_default(context_); }

// Has to run on the thread that built the object, because the context was pushed there.
OwnLoop::~OwnLoop() {
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
}

bool OwnLoop::run_until(const std::function<bool()>& done) {
    constexpr gint64 kProbeMicroseconds = 10 * G_USEC_PER_SEC;
    const gint64 deadline = g_get_monotonic_time() + kProbeMicroseconds;
    // Wakes the loop once a second to look at the clock.
    GSource* tick = g_timeout_source_new_seconds(1);
    g_source_set_callback(tick, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr, nullptr);
    g_source_attach(tick, context_);
    bool finished = done();
    while (!finished && g_get_monotonic_time() < deadline) {
        // Blocks until some source is ready; when nothing else happens, the tick still lets the
        // deadline be noticed about a second late at most.
        g_main_context_iteration(context_, TRUE);
        finished = done();
    }
    g_source_destroy(tick);
    g_source_unref(tick);
    return finished;
}

}  // namespace trolvin::links
