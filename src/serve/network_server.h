#pragma once

#include <libsoup/soup.h>

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <string>

#include "core/bridge/network_call.h"
#include "core/support/app_context.h"
#include "serve/call_worker.h"
#include "serve/server_limits.h"

namespace trolvin::serve {

// The HTTPS server on GLib's loop: libsoup with the server's certificate,
// each connection bounded in time and number, answering the command calls of
// other devices. Runs on the thread-default loop of the thread that starts it
// (the window gives it a thread of its own: `ServerThread`); the commands
// themselves run on a worker thread (`CallWorker`), so a long answer for a
// device keeps neither the window nor the other connections waiting.
class NetworkServer {
public:
    static std::expected<std::unique_ptr<NetworkServer>, std::string> start(AppContext& app, const std::string& address,
                                                                            std::uint16_t port, ServerLimits limits = {});
    ~NetworkServer();
    NetworkServer(const NetworkServer&) = delete;
    NetworkServer& operator=(const NetworkServer&) = delete;

    std::uint16_t port() const { return port_; }

private:
    struct Connection {
        GSocket* socket;
        gint64 reading_since;  // monotonic µs; 0 while a request is being answered
    };

    NetworkServer(AppContext& app, ServerLimits limits) : app_(app), limits_(limits) {}
    std::expected<void, std::string> listen(const std::string& address, std::uint16_t port);

    static void on_connection_gone(gpointer self, GObject* socket);
    static void on_request_started(SoupServer*, SoupServerMessage* message, gpointer self);
    static void on_request_read(SoupServer*, SoupServerMessage* message, gpointer self);
    static gboolean sweep(gpointer self);
    static void early_call_handler(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer self);
    static void page_handler(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer self);
    static void call_handler(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer self);

    void send_answer(SoupServerMessage* message, std::string_view command, NetworkAnswer answer);
    // On the worker's thread only, as is `last_noted_`.
    void note_used(std::int64_t device_id);

    AppContext& app_;
    ServerLimits limits_;
    std::uint16_t port_ = 0;
    GTlsCertificate* certificate_ = nullptr;
    SoupServer* soup_ = nullptr;
    // The loop the server was started on, where its timers run too.
    GMainContext* context_ = nullptr;
    GSource* sweep_source_ = nullptr;
    // The open connections by their socket, forgotten when libsoup drops it.
    std::map<GObject*, Connection> connections_;
    std::map<std::int64_t, gint64> last_noted_;
    std::unique_ptr<CallWorker> worker_;
};

}  // namespace trolvin::serve
