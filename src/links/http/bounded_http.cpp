/*
 * Sends one libsoup request and gathers its body in memory, giving up as soon as it would pass a
 * byte limit. send_bounded starts the exchange, on_sent checks the announced length, then
 * read_piece and on_piece alternate until an empty piece ends the body. A single heap-allocated
 * Exchange carries the state from callback to callback, so one read at most is pending. A
 * cancelled exchange ends without calling done.
 */
#include "links/http/bounded_http.h"

#include <memory>

namespace trolvin::links {

namespace {

constexpr gsize kPieceBytes = 64 * 1024;

struct Exchange {
    SoupMessage* message;
    GCancellable* cancellable;
    std::size_t limit;
    HttpDone done;
    GInputStream* body = nullptr;
    std::string read;

    ~Exchange() {
        if (body != nullptr) g_object_unref(body);
        g_object_unref(message);
        if (cancellable != nullptr) g_object_unref(cancellable);
    }

    bool cancelled() const { return cancellable != nullptr && g_cancellable_is_cancelled(cancellable); }
};

void read_piece(std::unique_ptr<Exchange> exchange);

void on_piece(GObject* stream, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Exchange> exchange(static_cast<Exchange*>(data));
    GError* error = nullptr;
    GBytes* piece = g_input_stream_read_bytes_finish(G_INPUT_STREAM(stream), result, &error);
    // Tested before the null check: a cancelled read also yields no piece and would otherwise be
    // reported as unreachable.
    if (exchange->cancelled()) {
        if (piece != nullptr) g_bytes_unref(piece);
        g_clear_error(&error);
        return;
    }
    if (piece == nullptr) {
        g_clear_error(&error);
        return exchange->done(std::unexpected(HttpFault::unreachable));
    }
    gsize size = 0;
    const auto* bytes = static_cast<const char*>(g_bytes_get_data(piece, &size));
    if (size == 0) {
        g_bytes_unref(piece);
        auto answer = HttpAnswer{soup_message_get_status(exchange->message), std::move(exchange->read)};
        return exchange->done(std::move(answer));
    }
    // With a limit of 100000 and 65536 bytes read, a piece of 40000 makes 105536 and is refused
    // before it is appended; exactly 100000 passes.
    if (exchange->read.size() + size > exchange->limit) {
        g_bytes_unref(piece);
        return exchange->done(std::unexpected(HttpFault::too_large));
    }
    exchange->read.append(bytes, size);
    g_bytes_unref(piece);
    read_piece(std::move(exchange));
}

void read_piece(std::unique_ptr<Exchange> exchange) {
    // Both pointers are copied out first, because release() in the same call could be evaluated
    // before they are read and leave exchange null.
    GInputStream* body = exchange->body;
    GCancellable* cancellable = exchange->cancellable;
    g_input_stream_read_bytes_async(body, kPieceBytes, G_PRIORITY_DEFAULT, cancellable, on_piece, exchange.release());
}

void on_sent(GObject* session, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Exchange> exchange(static_cast<Exchange*>(data));
    GError* error = nullptr;
    exchange->body = soup_session_send_finish(SOUP_SESSION(session), result, &error);
    g_clear_error(&error);
    if (exchange->cancelled()) return;
    if (exchange->body == nullptr) return exchange->done(std::unexpected(HttpFault::unreachable));
    const goffset announced = soup_message_headers_get_content_length(soup_message_get_response_headers(exchange->message));
    // Without a Content-Length, as in a chunked answer, announced is 0 and only the running count
    // in on_piece bounds the body.
    if (announced > 0 && static_cast<std::size_t>(announced) > exchange->limit) {
        return exchange->done(std::unexpected(HttpFault::too_large));
    }
    read_piece(std::move(exchange));
}

}  // namespace

void send_bounded(SoupSession* session, SoupMessage* message, std::size_t limit, GCancellable* cancellable,
                  HttpDone done) {
    auto* exchange = new Exchange{SOUP_MESSAGE(g_object_ref(message)),
                                  cancellable != nullptr ? G_CANCELLABLE(g_object_ref(cancellable)) : nullptr, limit,
                                  std::move(done), nullptr, {}};
    soup_session_send_async(session, message, G_PRIORITY_DEFAULT, cancellable, on_sent, exchange);
}

}  // namespace trolvin::links
