#pragma once

#include <cstddef>

namespace trolvin::serve {

// What one client may take of the server, so that a misbehaving device can
// stall neither the window nor the printers' links on the same loop.
struct ServerLimits {
    std::size_t max_body_bytes = 1024 * 1024;
    // A connection must bring a whole request (handshake, headers, body) within
    // this time from its start or from its previous answer; an idle one is closed.
    unsigned request_seconds = 10;
    // Any single read or write that waits longer ends the connection.
    unsigned socket_timeout_seconds = 10;
    unsigned max_connections = 64;
    // A wrong token is answered only after this long.
    unsigned wrong_token_delay_ms = 1000;
};

}  // namespace trolvin::serve
