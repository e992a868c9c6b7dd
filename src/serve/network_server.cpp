/*
 * Serves the page and the devices' command calls over HTTPS. libsoup calls the static handlers on
 * the loop's thread with the server as their data. A call is checked by its headers first, then
 * copied out of its paused message and run on the worker; its answer returns to the loop, where
 * send_answer resumes the message at once or, for a wrong token, after a delay. The connection map
 * belongs to the loop's thread, the last-use map to the worker's. Request signals and a timer each
 * second bound how long a request may take to arrive.
 */
#include "serve/network_server.h"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>

#include "core/bridge/network_call.h"
#include "core/network/device_tokens.h"
#include "core/network/server_certificate.h"
#include "core/support/diagnostics.h"
#include "serve/page_assets.h"

namespace trolvin::serve {

namespace {

constexpr char kCallPrefix[] = "/api/v1/call/";
// A device's last use is written at most this often: a write per call would
// take the database's write lock for every read.
constexpr gint64 kNoteUsedEveryUs = 60 * G_USEC_PER_SEC;

std::string host_of(GSocketAddress* address) {
    // A missing or non-IP address becomes "?", so the log line can still be written.
    if (address == nullptr || !G_IS_INET_SOCKET_ADDRESS(address)) return "?";
    gchar* text = g_inet_address_to_string(g_inet_socket_address_get_address(G_INET_SOCKET_ADDRESS(address)));
    std::string copy = text;
    g_free(text);
    return copy;
}

// Copies the body, so the caller's string may go right after. It doesn't resume a paused message;
// that is left to the caller.
void respond(SoupServerMessage* message, int status, const std::string& body) {
    soup_server_message_set_status(message, static_cast<guint>(status), nullptr);
    soup_server_message_set_response(message, "application/json", SOUP_MEMORY_COPY, body.data(), body.size());
}

// The text goes into the JSON unescaped, so it must hold no quotes, backslashes or control
// characters; the callers here pass fixed texts.
void refuse(SoupServerMessage* message, int status, std::string_view error) {
    respond(message, status, fmt::format(R"({{"error":"{}"}})", error));
}

// A command name as the log may show it: the path is the client's text, so
// anything but a command's letters (a line break, say) is left out.
std::string loggable_command(std::string_view command) {
    std::string shown;
    for (char c : command.substr(0, 64)) {
        if ((c >= 'a' && c <= 'z') || c == '_') shown += c;
    }
    // The ellipsis marks dropped characters: "a", a line break and "b" make 3 characters of which
    // 2 remain, so "ab…" is shown. A cut at 64 alone isn't marked: 80 letters leave 64, which
    // equals the smaller of 80 and 64.
    return shown.size() == std::min<std::size_t>(command.size(), 64) ? shown : shown + "…";
}

// A wrong token's answer, sent once the delay is over.
struct DelayedAnswer {
    // A reference of its own, released in drop_delayed.
    SoupServerMessage* message;
    int status;
    std::string body;
};

struct MessageUnref {
    void operator()(SoupServerMessage* message) const { g_object_unref(message); }
};
using HeldMessage = std::unique_ptr<SoupServerMessage, MessageUnref>;

// A timer on `context`, not on the process's default loop.
GSource* add_timeout(GMainContext* context, guint ms, GSourceFunc function, gpointer data,
                     GDestroyNotify drop = nullptr) {
    // The caller owns the returned reference beside the one the context holds: the sweep timer
    // keeps it to destroy the source later, a delayed answer gives it up at once.
    GSource* source = g_timeout_source_new(ms);
    g_source_set_callback(source, function, data, drop);
    g_source_attach(source, context);
    return source;
}

gboolean send_delayed(gpointer data) {
    auto* delayed = static_cast<DelayedAnswer*>(data);
    respond(delayed->message, delayed->status, delayed->body);
    soup_server_message_unpause(delayed->message);
    // Removing the source makes GLib call drop_delayed, so nothing is freed here.
    return G_SOURCE_REMOVE;
}

// Also when the server's loop ends before the delay is over.
void drop_delayed(gpointer data) {
    auto* delayed = static_cast<DelayedAnswer*>(data);
    g_object_unref(delayed->message);
    delete delayed;
}

}  // namespace

// Must run on the thread whose loop will serve. The handlers get the bare server pointer, so the
// object is made on the heap and never moves. An early return destroys the half-built server,
// which is why the destructor checks its members for null.
std::expected<std::unique_ptr<NetworkServer>, std::string> NetworkServer::start(AppContext& app, const std::string& address,
                                                                               std::uint16_t port, ServerLimits limits) {
    auto identity = ensure_server_identity(app);
    if (!identity) return std::unexpected(identity.error());
    std::unique_ptr<NetworkServer> server(new NetworkServer(app, limits));
    server->context_ = g_main_context_ref_thread_default();
    // Made on the same thread as the context above is taken, so the worker hands its answers to
    // this very loop.
    server->worker_ = std::make_unique<CallWorker>();
    GError* error = nullptr;
    server->certificate_ = g_tls_certificate_new_from_file(identity->file.c_str(), &error);
    if (server->certificate_ == nullptr) {
        std::string why = error != nullptr ? error->message : "?";
        g_clear_error(&error);
        return std::unexpected(fmt::format("Das Zertifikat lässt sich nicht laden: {}", why));
    }
    server->soup_ = soup_server_new("server-header", "Trolvin", "tls-certificate", server->certificate_, nullptr);
    // Runs once the headers are in and before the body is read. If it sets a status, libsoup skips
    // call_handler for that message.
    soup_server_add_early_handler(server->soup_, kCallPrefix, early_call_handler, server.get(), nullptr);
    soup_server_add_handler(server->soup_, kCallPrefix, call_handler, server.get(), nullptr);
    soup_server_add_handler(server->soup_, "/", page_handler, server.get(), nullptr);
    g_signal_connect(server->soup_, "request-started", G_CALLBACK(on_request_started), server.get());
    g_signal_connect(server->soup_, "request-read", G_CALLBACK(on_request_read), server.get());
    // Listening comes after the handlers and signals are in place, so no request can arrive
    // without its checks.
    if (auto listening = server->listen(address, port); !listening) return std::unexpected(listening.error());
    server->sweep_source_ = add_timeout(server->context_, 1000, sweep, server.get());
    return server;
}

std::expected<void, std::string> NetworkServer::listen(const std::string& address, std::uint16_t port) {
    GError* error = nullptr;
    bool listening = false;
    if (address.empty()) {
        // Every interface, IPv4 and IPv6.
        listening = soup_server_listen_all(soup_, port, SOUP_SERVER_LISTEN_HTTPS, &error);
    } else {
        GSocketAddress* wanted = g_inet_socket_address_new_from_string(address.c_str(), port);
        if (wanted == nullptr) return std::unexpected(fmt::format("Keine IP-Adresse: {}", address));
        listening = soup_server_listen(soup_, wanted, SOUP_SERVER_LISTEN_HTTPS, &error);
        g_object_unref(wanted);
    }
    if (!listening) {
        std::string why = error != nullptr ? error->message : "?";
        g_clear_error(&error);
        return std::unexpected(fmt::format("Der Server kann nicht auf {}:{} lauschen: {}",
                                           address.empty() ? "*" : address, port, why));
    }
    // With port 0 the system picked one; every listener has the same.
    GSList* listeners = soup_server_get_listeners(soup_);
    GSocketAddress* local = g_socket_get_local_address(G_SOCKET(listeners->data), nullptr);
    port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(local));
    g_object_unref(local);
    // Frees the list alone; the sockets in it belong to the server.
    g_slist_free(listeners);
    return {};
}

// Has to run on the loop's thread, as the worker's flag against late answers is read there without
// a lock.
NetworkServer::~NetworkServer() {
    // First, so that no call is running while the rest goes.
    worker_.reset();
    if (sweep_source_ != nullptr) {
        // Destroying detaches the timer from the loop; dropping our reference alone would leave it
        // firing on a dead server.
        g_source_destroy(sweep_source_);
        g_source_unref(sweep_source_);
    }
    // Before the server disconnects: sockets released from here on would otherwise call back into
    // the object being destroyed.
    for (auto& [socket, connection] : connections_) g_object_weak_unref(socket, on_connection_gone, this);
    if (soup_ != nullptr) {
        soup_server_disconnect(soup_);
        g_object_unref(soup_);
    }
    g_clear_object(&certificate_);
    if (context_ != nullptr) g_main_context_unref(context_);
}

void NetworkServer::on_connection_gone(gpointer data, GObject* socket) {
    // The socket is already being disposed of, so its address serves merely as the key.
    static_cast<NetworkServer*>(data)->connections_.erase(socket);
}

void NetworkServer::on_request_started(SoupServer*, SoupServerMessage* message, gpointer data) {
    auto* self = static_cast<NetworkServer*>(data);
    GSocket* socket = soup_server_message_get_socket(message);
    if (socket == nullptr) return;
    auto known = self->connections_.find(G_OBJECT(socket));
    if (known == self->connections_.end()) {
        // A new connection: bounded in number, and in how long any one read or write may wait.
        if (self->connections_.size() >= self->limits_.max_connections) {
            g_socket_shutdown(socket, TRUE, TRUE, nullptr);
            return;
        }
        g_socket_set_timeout(socket, self->limits_.socket_timeout_seconds);
        // A weak reference, because a full one would keep the socket alive and its entry would
        // never be erased.
        g_object_weak_ref(G_OBJECT(socket), on_connection_gone, self);
        known = self->connections_.emplace(G_OBJECT(socket), Connection{socket, 0}).first;
    }
    // Set for each request, as one connection can carry several.
    known->second.reading_since = g_get_monotonic_time();
}

void NetworkServer::on_request_read(SoupServer*, SoupServerMessage* message, gpointer data) {
    auto* self = static_cast<NetworkServer*>(data);
    auto known = self->connections_.find(G_OBJECT(soup_server_message_get_socket(message)));
    // Stops the clock while the answer is made, so a long command or a delayed refusal isn't cut
    // off by the sweep.
    if (known != self->connections_.end()) known->second.reading_since = 0;
}

gboolean NetworkServer::sweep(gpointer data) {
    auto* self = static_cast<NetworkServer*>(data);
    const gint64 now = g_get_monotonic_time();
    // Widened before multiplying, so the microseconds can't overflow an int. With 30 seconds
    // allowed this is 30000000: a request exactly that old passes, and the next sweep, about a
    // second later, ends it.
    const gint64 allowed = static_cast<gint64>(self->limits_.request_seconds) * G_USEC_PER_SEC;
    for (auto& [socket, connection] : self->connections_) {
        // Shut down, not closed: libsoup still owns the descriptor and ends
        // the connection when its next read sees the end.
        if (connection.reading_since != 0 && now - connection.reading_since > allowed) {
            g_socket_shutdown(connection.socket, TRUE, TRUE, nullptr);
            // Keeps later sweeps from shutting the same socket again; the entry itself goes in
            // on_connection_gone.
            connection.reading_since = 0;
        }
    }
    return G_SOURCE_CONTINUE;
}

// Refuses by setting a status; returning without one lets the body be read and call_handler run.
void NetworkServer::early_call_handler(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer data) {
    auto* self = static_cast<NetworkServer*>(data);
    if (std::string_view(soup_server_message_get_method(message)) != "POST") {
        soup_message_headers_replace(soup_server_message_get_response_headers(message), "Allow", "POST");
        refuse(message, 405, "Nur POST");
        return;
    }
    SoupMessageHeaders* headers = soup_server_message_get_request_headers(message);
    // The body's size is known before it is read: a body without a length
    // would have to be read to be bounded.
    if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CHUNKED) {
        refuse(message, 411, "Content-Length fehlt");
        return;
    }
    // A body of exactly the limit is let through.
    if (soup_message_headers_get_content_length(headers) > static_cast<goffset>(self->limits_.max_body_bytes)) {
        soup_message_headers_replace(soup_server_message_get_response_headers(message), "Connection", "close");
        refuse(message, 413, "Anfrage zu groß");
    }
}

void NetworkServer::call_handler(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer data) {
    auto* self = static_cast<NetworkServer*>(data);
    // The prefix has 13 characters and sizeof counts the closing null as a fourteenth, hence the
    // minus one: "/api/v1/call/abc" leaves "abc".
    std::string command(std::string_view(path).substr(sizeof kCallPrefix - 1));
    SoupMessageHeaders* headers = soup_server_message_get_request_headers(message);
    const char* authorization_header = soup_message_headers_get_one(headers, "Authorization");
    std::optional<std::string> authorization =
        authorization_header != nullptr ? std::optional<std::string>(authorization_header) : std::nullopt;
    GBytes* body = soup_message_body_flatten(soup_server_message_get_request_body(message));
    gsize body_size = 0;
    const auto* body_data = static_cast<const char*>(g_bytes_get_data(body, &body_size));
    // An empty body may come as a null pointer, which a string can't be built from even with
    // length 0.
    std::string body_text(body_data != nullptr ? body_data : "", body_size);
    g_bytes_unref(body);

    // The message waits, paused, for its answer from the worker.
    soup_server_message_pause(message);
    // Keeps the message alive while its call waits, even if the client hangs up meanwhile.
    HeldMessage held(SOUP_SERVER_MESSAGE(g_object_ref(message)));
    // The first function runs on the worker's thread and so uses copies of the request, not
    // libsoup's objects; the second runs on the loop and may touch the message. Both keep a bare
    // self, which holds because the destructor ends the worker first: that waits for the running
    // call and bars later answers.
    self->worker_->run(
        [self, command, authorization = std::move(authorization), body = std::move(body_text)] {
            NetworkAnswer answer = answer_network_call(
                NetworkCall{command, authorization ? std::optional<std::string_view>(*authorization) : std::nullopt, body},
                self->app_);
            if (answer.device_id) self->note_used(*answer.device_id);
            return answer;
        },
        [self, command, held = std::move(held)](NetworkAnswer answer) {
            self->send_answer(held.get(), command, std::move(answer));
        });
}

// Runs on the loop's thread with the message still paused; each path must end in resuming it.
void NetworkServer::send_answer(SoupServerMessage* message, std::string_view command, NetworkAnswer answer) {
    if (!answer.wrong_token) {
        respond(message, answer.status, answer.body);
        soup_server_message_unpause(message);
        return;
    }
    warn_line(fmt::format("Trolvin im Netzwerk: falsches Gerätetoken von {} für {}",
                          host_of(soup_server_message_get_remote_address(message)), loggable_command(command)));
    // A timer and not a sleep, so other connections are served during the delay. The answer takes
    // its own reference to the message, as the one held by the finished call goes once this
    // returns.
    g_source_unref(add_timeout(context_, limits_.wrong_token_delay_ms, send_delayed,
                               new DelayedAnswer{SOUP_SERVER_MESSAGE(g_object_ref(message)), answer.status,
                                                 std::move(answer.body)},
                               drop_delayed));
}

void NetworkServer::page_handler(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer) {
    const std::string_view method = soup_server_message_get_method(message);
    if (method != "GET" && method != "HEAD") {
        soup_message_headers_replace(soup_server_message_get_response_headers(message), "Allow", "GET, HEAD");
        soup_server_message_set_status(message, 405, nullptr);
        return;
    }
    const auto asset = page_asset_for(path);
    // Null both for an unknown path and for a known one whose resource isn't registered; either is
    // answered with 404.
    GBytes* bytes = asset ? g_resources_lookup_data(asset->resource, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr) : nullptr;
    if (bytes == nullptr) {
        soup_server_message_set_status(message, 404, nullptr);
        return;
    }
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
    // The page runs only its own script and talks only to this server.
    soup_message_headers_replace(headers, "Content-Security-Policy",
                                 "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; "
                                 "frame-ancestors 'none'; base-uri 'none'; form-action 'none'");
    soup_message_headers_replace(headers, "X-Content-Type-Options", "nosniff");
    soup_message_headers_replace(headers, "Referrer-Policy", "no-referrer");
    // The browser may keep a copy but has to ask again before using it, so a changed page is
    // picked up.
    soup_message_headers_replace(headers, "Cache-Control", "no-cache");
    gsize size = 0;
    const void* data = g_bytes_get_data(bytes, &size);
    soup_server_message_set_status(message, 200, nullptr);
    soup_server_message_set_response(message, asset->content_type, SOUP_MEMORY_COPY, static_cast<const char*>(data), size);
    g_bytes_unref(bytes);
}

void NetworkServer::note_used(std::int64_t device_id) {
    const gint64 now = g_get_monotonic_time();
    auto [noted, first] = last_noted_.try_emplace(device_id, now);
    // A first use is written at once. If that was at second 0, a call at second 30 is skipped and
    // one at second 60 is written, starting the next minute.
    if (!first && now - noted->second < kNoteUsedEveryUs) return;
    // Noted before the write, so a failed write isn't tried again for a minute either.
    noted->second = now;
    if (auto stamped = note_device_used(app_, device_id); !stamped) {
        warn_line(fmt::format("Trolvin im Netzwerk: letzte Nutzung nicht gespeichert: {}", stamped.error()));
    }
}

}  // namespace trolvin::serve
