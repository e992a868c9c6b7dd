#pragma once

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <cstddef>
#include <expected>
#include <functional>
#include <string>

namespace trolvin::links {

// Why an exchange gave no body: the host was not reached (or went away in the
// middle), or its answer was longer than the cap and was not read on.
struct HttpFailure {
    bool too_large = false;
    std::string detail;  // the transport's words, for the event line
};

// The message's status and headers are read from `message` itself.
using HttpDone = std::function<void(SoupMessage* message, std::expected<std::string, HttpFailure> body)>;

// Sends `message` on `session` without blocking the loop and reads its body,
// never more than `cap` bytes: a longer answer (by its Content-Length, or as
// it streams) is refused before it is read whole. `done` runs on the loop of
// the thread that sent it, and not at all once `cancellable` is cancelled, so
// a link that ends cancels and is never called back.
void send_bounded(SoupSession* session, SoupMessage* message, std::size_t cap, GCancellable* cancellable,
                  HttpDone done);

}  // namespace trolvin::links
