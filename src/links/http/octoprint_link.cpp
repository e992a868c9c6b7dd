#include "links/http/octoprint_link.h"

#include <fmt/format.h>
#include <gio/gio.h>
#include <libsoup/soup.h>

#include <ctime>
#include <memory>
#include <utility>
#include <string>

#include "core/json/json_strict.h"
#include "core/printers/octoprint_jobs.h"
#include "core/printers/printer_answer.h"
#include "core/printers/printer_job_grams.h"
#include "core/printers/printer_jobs.h"
#include "core/printers/printer_secrets.h"
#include "links/http/bounded_http.h"
#include "links/link_messages.h"
#include "links/link_probe.h"
#include "links/link_report.h"
#include "links/retry_backoff.h"

namespace trolvin::links {

namespace {

constexpr char kHost[] = "OctoPrint";
constexpr char kNoKey[] = "Kein API-Schlüssel gespeichert";
constexpr guint kPollSeconds = 5;
constexpr guint kRequestTimeoutSeconds = 10;
constexpr guint kKeepAliveSeconds = 30;
// A websocket silent this long is checked with a question: a host switched
// off closes nothing, and its socket would look open for many minutes.
constexpr guint kSilenceSeconds = 30;

bool refused_status(guint status) { return status == SOUP_STATUS_UNAUTHORIZED || status == SOUP_STATUS_FORBIDDEN; }

class OctoPrintLink : public PrinterLink {
public:
    OctoPrintLink(AppContext& app, StoredPrinter printer, EventLine say, bool probe, std::optional<std::string> secret)
        : app_(app),
          printer_(std::move(printer)),
          probe_(probe),
          secret_(std::move(secret)),
          context_(g_main_context_ref_thread_default()),
          // Requests end after a while; the websocket, quiet between jobs, does not.
          // No proxy: the printer is on the local network, and the desktop's
          // proxy lookup would load modules of its own into the monitor.
          http_(soup_session_new_with_options("timeout", kRequestTimeoutSeconds, "idle-timeout", 30u,
                                              "proxy-resolver", nullptr, nullptr)),
          push_(soup_session_new_with_options("proxy-resolver", nullptr, nullptr)),
          report_(app, printer_, std::move(say), probe) {
        const bool literal_v6 = printer_.host.find(':') != std::string::npos;
        base_ = fmt::format("{}{}{}:{}", literal_v6 ? "[" : "", printer_.host, literal_v6 ? "]" : "", printer_.port);
    }

    ~OctoPrintLink() override {
        disconnect();
        retry_.cancel();
        g_object_unref(http_);
        g_object_unref(push_);
        report_.end();
        g_main_context_unref(context_);
    }

    void start() override { connect(); }

    const LinkState& state() const { return report_.state(); }
    bool probe_done() const { return probe_finished_; }

private:
    void line(std::string_view text) const { report_.line(text); }
    void set_link(const char* link, std::optional<std::string> message) { report_.set_link(link, std::move(message)); }

    // Everything of the connection so far ends; nothing of it answers later.
    void disconnect() {
        if (cancellable_ != nullptr) {
            g_cancellable_cancel(cancellable_);
            g_object_unref(cancellable_);
            cancellable_ = nullptr;
        }
        if (poll_ != nullptr) {
            g_source_destroy(poll_);
            g_source_unref(poll_);
            poll_ = nullptr;
        }
        if (silence_ != nullptr) {
            g_source_destroy(silence_);
            g_source_unref(silence_);
            silence_ = nullptr;
        }
        if (socket_ != nullptr) {
            g_signal_handlers_disconnect_by_data(socket_, this);
            if (soup_websocket_connection_get_state(socket_) == SOUP_WEBSOCKET_STATE_OPEN) {
                soup_websocket_connection_close(socket_, SOUP_WEBSOCKET_CLOSE_NORMAL, nullptr);
            }
            g_object_unref(socket_);
            socket_ = nullptr;
        }
        first_state_ = true;
        polling_ = false;
    }

    void connect() {
        disconnect();
        // Read once, not at every reconnect: the secret store answers on this
        // thread, and a slow one would hold the window each time.
        if (!secret_) {
            if (auto stored = printer_secret(app_, printer_.id); stored && *stored) secret_ = **stored;
        }
        if (!secret_) {
            set_link(link_status::kError, kNoKey);
            return finish_or_retry();
        }
        set_link(link_status::kConnecting, state().message);
        cancellable_ = g_cancellable_new();
        SoupMessage* login = request("POST", "/api/login");
        static constexpr char kPassive[] = R"({"passive": true})";
        GBytes* body = g_bytes_new_static(kPassive, sizeof kPassive - 1);
        soup_message_set_request_body_from_bytes(login, "application/json", body);
        g_bytes_unref(body);
        send(login, [this](std::expected<HttpAnswer, HttpFault> answer) { logged_in(std::move(answer)); });
    }

    SoupMessage* request(const char* method, const char* path) {
        SoupMessage* message = soup_message_new(method, fmt::format("http://{}{}", base_, path).c_str());
        soup_message_headers_append(soup_message_get_request_headers(message), "X-Api-Key", secret_->c_str());
        // A redirect would carry the key to wherever it points: answered as it is instead.
        soup_message_add_flags(message, SOUP_MESSAGE_NO_REDIRECT);
        return message;
    }

    void send(SoupMessage* message, HttpDone done) {
        send_bounded(http_, message, kMaxPrinterAnswerBytes, cancellable_, std::move(done));
        g_object_unref(message);
    }

    // The answer's body, or why there is none to read: false when the link
    // has been told what went wrong.
    bool answered(const std::expected<HttpAnswer, HttpFault>& answer, const PrinterAnswer& named) {
        if (!answer && answer.error() == HttpFault::unreachable) {
            lost(kUnreachable);
            return false;
        }
        if (!answer) {
            lost(named.refusal("zu groß"));
            return false;
        }
        if (refused_status(answer->status)) {
            refused();
            return false;
        }
        return true;
    }

    void logged_in(std::expected<HttpAnswer, HttpFault> answer) {
        const PrinterAnswer named(kHost, "POST /api/login");
        if (!answered(answer, named)) return;
        // Without a session there is no websocket: the job is asked for instead.
        if (probe_) return start_polling(std::nullopt);
        if (answer->status != SOUP_STATUS_OK) return start_polling(fmt::format("Anmeldung: HTTP {}", answer->status));
        auto login = decode_octoprint_login(answer->body);
        if (!login) return start_polling(login.error());
        open_socket(login->name + ":" + login->session);
    }

    struct SocketOpening {
        OctoPrintLink* link;
        GCancellable* cancellable;
        std::string auth;
    };

    void open_socket(std::string auth) {
        SoupMessage* message = soup_message_new("GET", fmt::format("ws://{}/sockjs/websocket", base_).c_str());
        auto* opening = new SocketOpening{this, G_CANCELLABLE(g_object_ref(cancellable_)), std::move(auth)};
        soup_session_websocket_connect_async(push_, message, nullptr, nullptr, G_PRIORITY_DEFAULT, cancellable_,
                                             on_socket_open, opening);
        g_object_unref(message);
    }

    static void on_socket_open(GObject* session, GAsyncResult* result, gpointer data) {
        std::unique_ptr<SocketOpening> opening(static_cast<SocketOpening*>(data));
        GError* error = nullptr;
        SoupWebsocketConnection* socket = soup_session_websocket_connect_finish(SOUP_SESSION(session), result, &error);
        const bool cancelled = g_cancellable_is_cancelled(opening->cancellable);
        g_object_unref(opening->cancellable);
        if (cancelled) {
            if (socket != nullptr) g_object_unref(socket);
            g_clear_error(&error);
            return;
        }
        OctoPrintLink* self = opening->link;
        g_clear_error(&error);
        if (socket == nullptr) return self->start_polling("kein Websocket");
        self->socket_ = socket;
        self->heard_ = g_get_monotonic_time();
        self->check_silence_in(kSilenceSeconds * 1000);
        soup_websocket_connection_set_max_incoming_payload_size(socket, kMaxPrinterAnswerBytes);
        soup_websocket_connection_set_keepalive_interval(socket, kKeepAliveSeconds);
        g_signal_connect(socket, "message", G_CALLBACK(on_socket_message), self);
        g_signal_connect(socket, "closed", G_CALLBACK(on_socket_closed), self);
        const std::string auth = dump_json(OrderedJson{{"auth", opening->auth}});
        soup_websocket_connection_send_text(socket, auth.c_str());
        self->connected();
        // The state at once: what happened while nothing was connected.
        self->ask_job();
    }

    static void on_socket_message(SoupWebsocketConnection*, gint type, GBytes* message, gpointer data) {
        auto* self = static_cast<OctoPrintLink*>(data);
        self->heard_ = g_get_monotonic_time();
        if (type != SOUP_WEBSOCKET_DATA_TEXT) return;
        gsize size = 0;
        const auto* text = static_cast<const char*>(g_bytes_get_data(message, &size));
        auto push = decode_octoprint_push(std::string_view(text, size));
        if (!push) return self->unexpected(push.error());
        if (const auto* job = std::get_if<OctoPrintJob>(&*push)) {
            // A state read well again ends what an odd message said.
            self->connected();
            self->take(self->tracker_.feed(*job, std::time(nullptr), std::exchange(self->first_state_, false)));
        } else if (const auto* end = std::get_if<OctoPrintJobEnd>(&*push)) {
            self->take(self->tracker_.feed(*end, std::time(nullptr)));
        } else if (std::holds_alternative<OctoPrintReauthRequired>(*push)) {
            // The session ended: a new login after the pause, so that a host
            // asking again and again is not asked in a loop.
            self->line("Sitzung abgelaufen, neue Anmeldung");
            self->disconnect();
            self->retry_.schedule([self] { self->connect(); });
        }
    }

    void check_silence_in(guint milliseconds) {
        if (silence_ != nullptr) {
            g_source_destroy(silence_);
            g_source_unref(silence_);
        }
        silence_ = g_timeout_source_new(milliseconds);
        g_source_set_callback(silence_, on_silence_check, this, nullptr);
        g_source_attach(silence_, context_);
    }

    // A question answered (or not) tells whether the host is still there;
    // the next check comes a silence after what was heard last.
    static gboolean on_silence_check(gpointer data) {
        auto* self = static_cast<OctoPrintLink*>(data);
        const gint64 silence_ms = gint64{kSilenceSeconds} * 1000;
        const gint64 quiet_ms = (g_get_monotonic_time() - self->heard_) / 1000;
        if (quiet_ms >= silence_ms) {
            self->heard_ = g_get_monotonic_time();
            self->ask_job();
            self->check_silence_in(static_cast<guint>(silence_ms));
        } else {
            self->check_silence_in(static_cast<guint>(silence_ms - quiet_ms));
        }
        return G_SOURCE_REMOVE;
    }

    static void on_socket_closed(SoupWebsocketConnection* socket, gpointer data) {
        auto* self = static_cast<OctoPrintLink*>(data);
        // Closed for a message beyond the bound: the host's answer, not the network.
        if (soup_websocket_connection_get_close_code(socket) == SOUP_WEBSOCKET_CLOSE_TOO_BIG) {
            return self->lost(PrinterAnswer(kHost, "/sockjs/websocket").refusal("zu groß"));
        }
        self->lost(kUnreachable);
    }

    // `why` there is no websocket, for the monitor's line.
    void start_polling(std::optional<std::string> why) {
        if (why) line(fmt::format("{} – frage alle {} s nach dem Druck", *why, kPollSeconds));
        polling_ = true;
        ask_job();
    }

    void ask_job() {
        send(request("GET", "/api/job"), [this](std::expected<HttpAnswer, HttpFault> answer) { job_answered(std::move(answer)); });
    }

    void job_answered(std::expected<HttpAnswer, HttpFault> answer) {
        const PrinterAnswer named(kHost, "GET /api/job");
        if (!answered(answer, named)) return;
        if (answer->status != SOUP_STATUS_OK) {
            unexpected(named.refusal(fmt::format("HTTP {}", answer->status)));
        } else if (auto job = decode_octoprint_job(answer->body); !job) {
            unexpected(job.error());
        } else {
            if (polling_ || probe_) connected();
            take(tracker_.feed(*job, std::time(nullptr), polling_ || std::exchange(first_state_, false)));
        }
        if (probe_) {
            probe_finished_ = true;
            return;
        }
        // The next question after this answer: never two under way.
        if (polling_ && poll_ == nullptr) {
            poll_ = g_timeout_source_new_seconds(kPollSeconds);
            g_source_set_callback(poll_, on_poll, this, nullptr);
            g_source_attach(poll_, context_);
        }
    }

    static gboolean on_poll(gpointer data) {
        auto* self = static_cast<OctoPrintLink*>(data);
        g_source_unref(self->poll_);
        self->poll_ = nullptr;
        self->ask_job();
        return G_SOURCE_REMOVE;
    }

    void connected() {
        retry_.reset();
        set_link(link_status::kConnected, std::nullopt);
    }

    // An answer the documents do not describe: said once, and the link goes on.
    void unexpected(std::string why) {
        const bool going_on = !probe_ && state().link == link_status::kConnected;
        set_link(going_on ? link_status::kConnected : link_status::kError, std::move(why));
    }

    void refused() {
        set_link(link_status::kError, kAccessRefused);
        // The key may be changed meanwhile: the next try reads it again.
        if (!probe_) secret_.reset();
        disconnect();
        finish_or_retry();
    }

    void lost(std::string why) {
        set_link(link_status::kError, std::move(why));
        disconnect();
        finish_or_retry();
    }

    void finish_or_retry() {
        if (probe_) {
            probe_finished_ = true;
            return;
        }
        retry_.schedule([this] { connect(); });
    }

    void take(const std::vector<OctoPrintJobEvent>& events) {
        if (probe_) return;
        for (const OctoPrintJobEvent& event : events) {
            if (const auto* started = std::get_if<JobStarted>(&event)) {
                begin(*started);
            } else {
                record(std::get<OctoPrintJobEnded>(event));
            }
        }
        report_.set_job(tracker_.live_job());
    }

    // A job seen by another process first (or before a restart) keeps the key it was stored under.
    void begin(const JobStarted& started) {
        JobKey key = started.key;
        auto known = job_started_near(app_, printer_.id, key.task, key.started, kOctoPrintStartToleranceS);
        if (!known) return line(known.error());
        if (*known) {
            tracker_.known_as((*known)->key, (*known)->recorded);
            if ((*known)->recorded) return;
            key = (*known)->key;
        }
        if (auto noted = note_job_started(app_, printer_.id, key, started.context); !noted) return line(noted.error());
        line(fmt::format("Druck „{}“ läuft", started.context.name));
    }

    void record(const OctoPrintJobEnded& ended) {
        report_.recorded(record_job_by_tool(app_, printer_.id, ended.end, [&](const ToolFilaments& tools) {
            return octoprint_job_grams(ended.filament, ended.completion, ended.end.status, tools);
        }));
    }

    AppContext& app_;
    StoredPrinter printer_;
    // A probe connects once and stores nothing.
    bool probe_;
    std::optional<std::string> secret_;
    GMainContext* context_;
    SoupSession* http_;
    SoupSession* push_;
    RetryBackoff retry_;
    std::string base_;
    GCancellable* cancellable_ = nullptr;
    SoupWebsocketConnection* socket_ = nullptr;
    GSource* silence_ = nullptr;
    // When the websocket last brought anything (monotonic µs).
    gint64 heard_ = 0;
    GSource* poll_ = nullptr;
    bool polling_ = false;
    // The first state after connecting may show a job ended meanwhile.
    bool first_state_ = true;
    bool probe_finished_ = false;
    OctoPrintJobTracker tracker_;
    LinkReport report_;
};

}  // namespace

std::unique_ptr<PrinterLink> make_octoprint_link(AppContext& app, const StoredPrinter& printer, EventLine say) {
    return make_running_link<OctoPrintLink>(app, printer, std::move(say));
}

LinkState probe_octoprint_printer(AppContext& app, const StoredPrinter& printer, std::optional<std::string> secret) {
    return probe_with_link<OctoPrintLink>(app, printer, std::move(secret));
}

}  // namespace trolvin::links
