#pragma once

#include <glib.h>

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <thread>

#include "core/support/app_context.h"

namespace trolvin::serve {

// The window's server on a thread and loop of its own: the connections, TLS
// and the answers' bytes are handled there, so the window's thread carries
// none of it while devices call.
class ServerThread {
public:
    // Answers once the server listens, or why it cannot.
    static std::expected<std::unique_ptr<ServerThread>, std::string> start(AppContext& app, std::string address,
                                                                           std::uint16_t port);
    // Ends the loop and the server on its own thread, and waits for both.
    ~ServerThread();
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;

    std::uint16_t port() const { return port_; }

private:
    ServerThread();

    GMainContext* context_;
    GMainLoop* loop_;
    std::thread thread_;
    std::uint16_t port_ = 0;
};

}  // namespace trolvin::serve
