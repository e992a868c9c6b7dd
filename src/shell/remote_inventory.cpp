/*
 * Sends one command at a time as an HTTPS POST and turns whatever comes back into a single
 * RemoteAnswer. Each call() allocates a Call that travels as user data through the asynchronous
 * steps: the certificate check, on_sent when the response headers are in, then on_chunk again and
 * again until the body ends. Every path through these steps ends in finish, which hands over the
 * answer and deletes the Call. The callbacks work on the Call alone and not on the
 * RemoteInventory, so they can still run after that object is gone.
 */
#include "shell/remote_inventory.h"

#include <fmt/format.h>
#include <libsoup/soup.h>

#include "core/bridge/page_request.h"
#include "core/json/json_strict.h"
#include "core/network/pair_link.h"

namespace trolvin::shell {

namespace {

// Far beyond the answer of the longest inventory; a server sending more is not believed.
constexpr gsize kMaxAnswerBytes = 64u << 20;
constexpr gsize kReadChunkBytes = 64u << 10;

}  // namespace

// State of one request, owned by the callback chain and freed by finish. It has its own copies of
// host and fingerprint and its own reference to the cancellable, because the RemoteInventory may
// be destroyed first. `body` stays null until on_sent succeeds, hence the check in the destructor.
struct RemoteInventory::Call {
    std::string host;
    std::string fingerprint;
    Answered done;
    SoupMessage* message = nullptr;
    GCancellable* cancellable = nullptr;
    GInputStream* body = nullptr;
    std::string received = {};
    bool certificate_refused = false;

    ~Call() {
        if (body != nullptr) g_object_unref(body);
        g_object_unref(message);
        g_object_unref(cancellable);
    }
};

namespace {

using Call = RemoteInventory::Call;

// The one end of a call: `call` is dangling afterwards, so callers return without touching it. The
// answer is built before this runs, which lets its text be formatted or moved out of the Call.
void finish(Call* call, RemoteAnswer answer) {
    call->done(std::move(answer));
    delete call;
}

// Maps a transport failure to its text. The pin's verdict is tested first, because a refused
// certificate also reaches this function as a GError and would otherwise read as an ordinary
// connection failure. The caller still owns `error` and frees it afterwards.
void unreachable(Call* call, const GError* error) {
    std::string text;
    if (call->certificate_refused) {
        text = fmt::format("{} zeigt nicht das Zertifikat des Kopplungslinks: nichts gesendet. Bitte neu koppeln.",
                           call->host);
    } else if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
        text = fmt::format("Keine Verbindung zu {}: keine Antwort in {} Sekunden.", call->host, kRemoteCallTimeoutSeconds);
    } else if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        text = fmt::format("Die Verbindung zu {} ist getrennt.", call->host);
    } else {
        text = fmt::format("Keine Verbindung zu {}: {}", call->host, error != nullptr ? error->message : "?");
    }
    finish(call, {RemoteAnswer::Kind::unreachable, std::move(text)});
}

// The server's refusal text, {"error": "…"}, or what its status means.
std::string refusal(const Call& call, guint status) {
    // These statuses have fixed texts that win over anything in the body; a 403 carrying its own
    // error text still reads "Nur lesen: …".
    switch (status) {
        case SOUP_STATUS_UNAUTHORIZED:
            return fmt::format("{} kennt dieses Gerät nicht mehr: bitte mit einem neuen Kopplungslink verbinden.",
                               call.host);
        case SOUP_STATUS_FORBIDDEN:
            return fmt::format("Nur lesen: dieses Gerät darf das Inventar auf {} nicht ändern.", call.host);
        case SOUP_STATUS_NOT_FOUND:
            return kOwnerOnlyText;
        case SOUP_STATUS_REQUEST_ENTITY_TOO_LARGE:
            return "Zu viele Daten für einen Aufruf über das Netzwerk.";
        default:
            break;
    }
    // Only an object with the single string key "error" is passed on. With status 500, {"error":
    // "voll"} gives "voll", while {"error": "voll", "code": 1} has two keys and gives "… antwortet
    // mit HTTP 500."
    auto parsed = parse_json_strict(call.received);
    if (parsed && parsed->is_object() && parsed->size() == 1 && parsed->contains("error") &&
        (*parsed)["error"].is_string()) {
        return (*parsed)["error"].get<std::string>();
    }
    return fmt::format("{} antwortet mit HTTP {}.", call.host, status);
}

void answered(Call* call) {
    const guint status = soup_message_get_status(call->message);
    if (status == SOUP_STATUS_OK) {
        // The page parses the text: only JSON reaches it.
        if (!parse_json_strict(call->received)) {
            return finish(call, {RemoteAnswer::Kind::refused, fmt::format("Die Antwort von {} ist unlesbar.", call->host)});
        }
        return finish(call, {RemoteAnswer::Kind::answer, std::move(call->received)});
    }
    finish(call, {RemoteAnswer::Kind::refused, refusal(*call, status)});
}

void on_chunk(GObject* source, GAsyncResult* result, gpointer data) {
    auto* call = static_cast<Call*>(data);
    GError* error = nullptr;
    GBytes* chunk = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
    if (chunk == nullptr) {
        unreachable(call, error);
        g_error_free(error);
        return;
    }
    gsize size = 0;
    const auto* bytes = static_cast<const char*>(g_bytes_get_data(chunk, &size));
    // An empty chunk marks the end of the body, so only now is the text complete enough to be
    // judged by status and parsed.
    if (size == 0) {
        g_bytes_unref(chunk);
        return answered(call);
    }
    // Checked before appending, so `received` never grows past the limit: with 67,100,000 bytes
    // held, a full chunk of 65,536 would make 67,165,536, above 67,108,864, and the call is
    // refused. Exactly the limit still passes.
    if (call->received.size() + size > kMaxAnswerBytes) {
        g_bytes_unref(chunk);
        return finish(call, {RemoteAnswer::Kind::refused, fmt::format("Die Antwort von {} ist zu groß.", call->host)});
    }
    call->received.append(bytes, size);
    g_bytes_unref(chunk);
    // One read is under way at a time; the next is requested only after this chunk is stored,
    // which keeps the bytes in order.
    g_input_stream_read_bytes_async(call->body, kReadChunkBytes, G_PRIORITY_DEFAULT, call->cancellable, on_chunk, call);
}

void on_sent(GObject* source, GAsyncResult* result, gpointer data) {
    auto* call = static_cast<Call*>(data);
    GError* error = nullptr;
    // Success means that the status and headers have arrived, whatever the status is; an HTTP
    // error such as 403 also comes through here and is sorted out in answered once its body is
    // read.
    call->body = soup_session_send_finish(SOUP_SESSION(source), result, &error);
    if (call->body == nullptr) {
        unreachable(call, error);
        g_error_free(error);
        return;
    }
    g_input_stream_read_bytes_async(call->body, kReadChunkBytes, G_PRIORITY_DEFAULT, call->cancellable, on_chunk, call);
}

// Without a certificate database every certificate comes here, also one an
// authority signed: the pin alone decides.
void on_handshake_starting(SoupMessage*, GSocketClientEvent event, GIOStream* connection, gpointer) {
    if (event == G_SOCKET_CLIENT_TLS_HANDSHAKING && G_IS_TLS_CONNECTION(connection)) {
        g_tls_connection_set_database(G_TLS_CONNECTION(connection), nullptr);
    }
}

// Compares the fingerprint of the certificate's DER bytes with the one in the address. The
// GTlsCertificateFlags are ignored, so a self-signed certificate passes if it matches, and one
// without DER data is refused. FALSE ends the handshake, and the flag left in the Call lets
// unreachable name the reason.
gboolean on_certificate(SoupMessage*, GTlsCertificate* certificate, GTlsCertificateFlags, gpointer data) {
    auto* call = static_cast<Call*>(data);
    GByteArray* der = nullptr;
    g_object_get(certificate, "certificate", &der, nullptr);
    const bool pinned =
        der != nullptr &&
        certificate_fingerprint_of(std::string_view(reinterpret_cast<const char*>(der->data), der->len)) == call->fingerprint;
    if (der != nullptr) g_byte_array_unref(der);
    call->certificate_refused = !pinned;
    return pinned ? TRUE : FALSE;
}

}  // namespace

// One session serves one address, so a connection kept open for reuse (up to 60 idle seconds) was
// checked against this same fingerprint. At most four connections run to the host; further calls
// wait in the session's queue.
RemoteInventory::RemoteInventory(InventoryAddress address)
    : address_(std::move(address)),
      session_(soup_session_new_with_options("timeout", kRemoteCallTimeoutSeconds, "idle-timeout", 60u,
                                             "max-conns-per-host", 4, nullptr)),
      cancellable_(g_cancellable_new()) {
    soup_session_set_tls_database(session_, nullptr);
    // The system's proxy would be asked to carry a call to a PC on the local network.
    soup_session_set_proxy_resolver(session_, nullptr);
}

// Cancelling comes first so that calls under way end with G_IO_ERROR_CANCELLED, which unreachable
// words as a separated connection. Their callbacks may arrive after this destructor, using the
// references held by each Call.
RemoteInventory::~RemoteInventory() {
    g_cancellable_cancel(cancellable_);
    soup_session_abort(session_);
    g_object_unref(session_);
    g_object_unref(cancellable_);
}

void RemoteInventory::call(const std::string& command, const std::string& args_json, Answered done) {
    const std::string uri = fmt::format("{}/api/v1/call/{}", origin_of({address_.host, address_.port}), command);
    SoupMessage* message = soup_message_new(SOUP_METHOD_POST, uri.c_str());
    // No Call exists yet, so `done` is run directly, before call() returns; a caller must be ready
    // for that.
    if (message == nullptr) {
        done({RemoteAnswer::Kind::refused, fmt::format("Die Adresse {} ist ungültig.", uri)});
        return;
    }
    auto* call = new Call{.host = address_.host,
                          .fingerprint = address_.fingerprint,
                          .done = std::move(done),
                          .message = message,
                          .cancellable = G_CANCELLABLE(g_object_ref(cancellable_))};
    // A redirect is no answer: the token goes to the paired server's command path alone.
    soup_message_add_flags(message, SOUP_MESSAGE_NO_REDIRECT);
    SoupMessageHeaders* headers = soup_message_get_request_headers(message);
    const std::string authorization = "Bearer " + address_.token;
    soup_message_headers_replace(headers, "Authorization", authorization.c_str());
    // g_bytes_new copies the text, so `args_json` need not outlive this function although the
    // sending happens later.
    GBytes* body = g_bytes_new(args_json.data(), args_json.size());
    soup_message_set_request_body_from_bytes(message, "application/json", body);
    g_bytes_unref(body);
    g_signal_connect(message, "network-event", G_CALLBACK(on_handshake_starting), nullptr);
    g_signal_connect(message, "accept-certificate", G_CALLBACK(on_certificate), call);
    soup_session_send_async(session_, message, G_PRIORITY_DEFAULT, cancellable_, on_sent, call);
}

}  // namespace trolvin::shell
