#pragma once

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <cstddef>
#include <expected>
#include <functional>
#include <string>

namespace trolvin::links {

// What came back: the status and the whole body, which never exceeds the limit.
struct HttpAnswer {
    guint status = 0;
    std::string body;
};

enum class HttpFault {
    unreachable,  // no answer: refused, timed out, the connection lost
    too_large,    // the body (or its announced length) beyond the limit
};

using HttpDone = std::function<void(std::expected<HttpAnswer, HttpFault>)>;

// Sends `message` through `session` asynchronously, on the loop the session
// belongs to, and reads its body in pieces, at most `limit` bytes: a longer
// answer is refused once the limit is passed, never read whole. `done` is
// called once on that loop, unless `cancellable` was cancelled before: a
// cancelled exchange answers nothing, so its owner may be gone by then.
void send_bounded(SoupSession* session, SoupMessage* message, std::size_t limit, GCancellable* cancellable,
                  HttpDone done);

}  // namespace trolvin::links
