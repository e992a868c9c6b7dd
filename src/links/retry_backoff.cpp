/*
 * Runs one delayed retry at a time on the main context of the thread that built the object, with a
 * longer pause after each scheduling.
 */
#include "links/retry_backoff.h"

#include <algorithm>

namespace trolvin::links {

RetryBackoff::RetryBackoff(guint first_s, guint last_s)
    : first_s_(first_s), last_s_(last_s), next_s_(first_s), context_(g_main_context_ref_thread_default()) {}

RetryBackoff::~RetryBackoff() {
    cancel();
    g_main_context_unref(context_);
}

void RetryBackoff::schedule(std::function<void()> again) {
    if (source_ != nullptr) return;
    again_ = std::move(again);
    source_ = g_timeout_source_new_seconds(next_s_);
    g_source_set_callback(source_, on_due, this, nullptr);
    g_source_attach(source_, context_);
    // With the default limits the pauses run 2, 4, 8, 16, 32 and then 60 seconds, since 64 is
    // capped.
    next_s_ = std::min(next_s_ * 2, last_s_);
}

void RetryBackoff::cancel() {
    if (source_ == nullptr) return;
    g_source_destroy(source_);
    g_source_unref(source_);
    source_ = nullptr;
}

gboolean RetryBackoff::on_due(gpointer data) {
    auto* self = static_cast<RetryBackoff*>(data);
    g_source_unref(self->source_);
    // Cleared before the try runs; otherwise schedule() would take this one as still pending and
    // drop the new request.
    self->source_ = nullptr;
    // The try may schedule the next one; it runs from a copy for that.
    auto again = std::move(self->again_);
    again();
    return G_SOURCE_REMOVE;
}

}  // namespace trolvin::links
