#include "links/retry_backoff.h"

#include <algorithm>

namespace trolvin::links {

RetryBackoff::RetryBackoff(GMainContext* context, guint first_seconds, guint last_seconds)
    : context_(context), first_(first_seconds), last_(last_seconds), pause_(first_seconds) {}

RetryBackoff::~RetryBackoff() { cancel(); }

void RetryBackoff::schedule(std::function<void()> again) {
    if (source_ != 0) return;
    again_ = std::move(again);
    GSource* source = g_timeout_source_new_seconds(pause_);
    g_source_set_callback(source, on_due, this, nullptr);
    source_ = g_source_attach(source, context_);
    g_source_unref(source);
    pause_ = std::min(pause_ * 2, last_);
}

void RetryBackoff::cancel() {
    if (source_ == 0) return;
    if (GSource* source = g_main_context_find_source_by_id(context_, source_)) g_source_destroy(source);
    source_ = 0;
}

gboolean RetryBackoff::on_due(gpointer data) {
    auto* self = static_cast<RetryBackoff*>(data);
    self->source_ = 0;
    // The call may schedule the next retry.
    auto again = std::move(self->again_);
    again();
    return G_SOURCE_REMOVE;
}

}  // namespace trolvin::links
