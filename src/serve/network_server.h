#pragma once

#include <libsoup/soup.h>

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <string>

#include "core/support/app_context.h"
#include "serve/server_limits.h"

namespace trolvin::serve {

// The HTTPS server on GLib's loop: accepts connections itself (to bound
// them), hands them to libsoup wrapped in TLS, and answers the command calls
// of other devices. Runs on the loop of the thread that starts it.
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

    static gboolean on_incoming(GSocketService* service, GSocketConnection* connection, GObject*, gpointer self);
    static void on_connection_gone(gpointer self, GObject* stream);
    static void on_request_started(SoupServer*, SoupServerMessage* message, gpointer self);
    static void on_request_read(SoupServer*, SoupServerMessage* message, gpointer self);
    static gboolean sweep(gpointer self);
    static void early_call_handler(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer self);
    static void call_handler(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer self);

    Connection* connection_of(SoupServerMessage* message);
    void note_used(std::int64_t device_id);

    AppContext& app_;
    ServerLimits limits_;
    std::uint16_t port_ = 0;
    GTlsCertificate* certificate_ = nullptr;
    GSocketService* service_ = nullptr;
    SoupServer* soup_ = nullptr;
    guint sweep_source_ = 0;
    // By the remote address as GLib writes it ("192.168.1.5:51234"), keyed by
    // the TLS stream libsoup holds.
    std::map<GObject*, std::pair<std::string, Connection>> connections_;
    std::map<std::int64_t, gint64> last_noted_;
};

}  // namespace trolvin::serve
