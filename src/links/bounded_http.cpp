/*
 * Runs one libsoup request asynchronously and gathers its body in memory up to a cap. Control goes
 * from send_bounded to on_sent, then alternates between read_more and on_read until an empty read
 * marks the end. The Exchange carrying the state travels through GIO as a raw user-data pointer
 * and is put back into a unique_ptr at the start of each callback, so an early return frees it.
 * The done callback runs at most once.
 */
#include "links/bounded_http.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace trolvin::links {

namespace {

constexpr gsize kChunkBytes = 64 * 1024;

// One exchange in flight: owned by whichever callback GIO calls next.
struct Exchange {
    SoupMessage* message;
    GCancellable* cancellable;
    // Inclusive: a body of exactly this many bytes is still delivered.
    std::size_t cap;
    HttpDone done;
    // Null until on_sent stores the stream, whose reference the destructor then drops.
    GInputStream* body_stream = nullptr;
    std::string body;

    // Takes its own references, so the caller may drop message and cancellable while the request
    // is running.
    Exchange(SoupMessage* sent, GCancellable* cancel, std::size_t limit, HttpDone then)
        : message(SOUP_MESSAGE(g_object_ref(sent))),
          cancellable(G_CANCELLABLE(g_object_ref(cancel))),
          cap(limit),
          done(std::move(then)) {}
    ~Exchange() {
        if (body_stream != nullptr) g_object_unref(body_stream);
        g_object_unref(cancellable);
        g_object_unref(message);
    }
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    bool cancelled() const { return g_cancellable_is_cancelled(cancellable); }

    // Takes ownership of the error, so its text is copied before the free. The extra cancelled()
    // check covers a cancel that arrives after the operation already failed for another reason.
    void fail(GError* error) {
        const bool by_us = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) || cancelled();
        HttpFailure failure{.too_large = false, .detail = error->message};
        g_error_free(error);
        if (!by_us) done(message, std::unexpected(std::move(failure)));
    }

    void refuse_as_too_large() {
        done(message, std::unexpected(HttpFailure{.too_large = true,
                                                  .detail = fmt::format("Antwort länger als {} Bytes", cap)}));
    }
};

void read_more(std::unique_ptr<Exchange> exchange);

void on_read(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Exchange> exchange(static_cast<Exchange*>(data));
    GError* error = nullptr;
    GBytes* bytes = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
    if (bytes == nullptr) return exchange->fail(error);
    // A read can succeed just before the cancel, so success alone does not permit calling back.
    if (exchange->cancelled()) return g_bytes_unref(bytes);
    gsize size = 0;
    const auto* data_bytes = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    if (size == 0) {
        g_bytes_unref(bytes);
        exchange->done(exchange->message, std::move(exchange->body));
        return;
    }
    exchange->body.append(data_bytes, size);
    g_bytes_unref(bytes);
    if (exchange->body.size() > exchange->cap) return exchange->refuse_as_too_large();
    read_more(std::move(exchange));
}

// With a cap of 100000 the first read asks for 65536 bytes; if it is filled, the next asks for
// 34465, which could bring the body to 100001 and trigger the refusal in on_read.
void read_more(std::unique_ptr<Exchange> exchange) {
    // One byte past the cap is enough to know the answer is too long.
    const gsize wanted = std::min<gsize>(kChunkBytes, exchange->cap + 1 - exchange->body.size());
    Exchange* raw = exchange.release();
    g_input_stream_read_bytes_async(raw->body_stream, wanted, G_PRIORITY_DEFAULT, raw->cancellable, on_read, raw);
}

void on_sent(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Exchange> exchange(static_cast<Exchange*>(data));
    GError* error = nullptr;
    GInputStream* stream = soup_session_send_finish(SOUP_SESSION(source), result, &error);
    if (stream == nullptr) return exchange->fail(error);
    exchange->body_stream = stream;
    if (exchange->cancelled()) return;
    SoupMessageHeaders* headers = soup_message_get_response_headers(exchange->message);
    // Refuses early when a length is announced; a chunked answer has none and is caught by the
    // count in on_read.
    if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH &&
        soup_message_headers_get_content_length(headers) > static_cast<goffset>(exchange->cap)) {
        return exchange->refuse_as_too_large();
    }
    read_more(std::move(exchange));
}

}  // namespace

void send_bounded(SoupSession* session, SoupMessage* message, std::size_t cap, GCancellable* cancellable,
                  HttpDone done) {
    // Ownership passes to on_sent, which wraps the pointer again.
    auto* exchange = new Exchange(message, cancellable, cap, std::move(done));
    soup_session_send_async(session, message, G_PRIORITY_DEFAULT, cancellable, on_sent, exchange);
}

}  // namespace trolvin::links
