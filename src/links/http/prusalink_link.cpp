#include "links/http/prusalink_link.h"

#include <fmt/format.h>
#include <gio/gio.h>
#include <libsoup/soup.h>

#include <ctime>
#include <string_view>

#include "core/printers/printer_answer.h"
#include "core/printers/printer_jobs.h"
#include "core/printers/printer_secrets.h"
#include "core/printers/prusalink_job.h"
#include "core/printers/prusalink_messages.h"
#include "links/http/bounded_http.h"
#include "links/link_messages.h"
#include "links/link_probe.h"
#include "links/link_report.h"
#include "links/retry_backoff.h"

namespace trolvin::links {

namespace {

constexpr guint kRequestTimeoutSeconds = 10;
constexpr char kDefaultUser[] = "maker";
constexpr char kNoPassword[] = "Kein Passwort gespeichert";
constexpr char kBasicOnly[] =
    "Der Drucker bietet nur die Basic-Anmeldung an – das Passwort wird nur mit Digest gesendet";

bool starts_with_ignoring_case(std::string_view text, std::string_view head) {
    return text.size() >= head.size() && g_ascii_strncasecmp(text.data(), head.data(), head.size()) == 0;
}

// Whether one of the 401's challenges is Digest: without one, the host wants
// the password in the clear (Basic), and it is not sent.
bool offers_digest(SoupMessage* message) {
    SoupMessageHeadersIter iter;
    soup_message_headers_iter_init(&iter, soup_message_get_response_headers(message));
    const char* name = nullptr;
    const char* value = nullptr;
    while (soup_message_headers_iter_next(&iter, &name, &value)) {
        if (g_ascii_strcasecmp(name, "WWW-Authenticate") == 0 && starts_with_ignoring_case(value, "Digest")) return true;
    }
    return false;
}

bool ends_a_job(std::string_view state) { return prusalink_end_status(state).has_value(); }

class PrusaLinkLink : public PrinterLink {
public:
    // A probe's secret: the one given, else the stored one.
    PrusaLinkLink(AppContext& app, StoredPrinter printer, EventLine say, bool probe,
                  std::optional<std::string> probe_secret)
        : app_(app),
          printer_(std::move(printer)),
          report_(app, printer_, std::move(say), probe),
          probe_(probe),
          secret_(std::move(probe_secret)),
          context_(g_main_context_ref_thread_default()),
          cancellable_(g_cancellable_new()),
          session_(new_session()) {}

    ~PrusaLinkLink() override {
        g_cancellable_cancel(cancellable_);
        if (in_flight_ != nullptr) {
            g_signal_handlers_disconnect_by_data(in_flight_, this);
            g_object_unref(in_flight_);
        }
        remove_poll();
        report_.end();
        g_object_unref(session_);
        g_object_unref(cancellable_);
        g_main_context_unref(context_);
    }

    PrusaLinkLink(const PrusaLinkLink&) = delete;
    PrusaLinkLink& operator=(const PrusaLinkLink&) = delete;

    void start() override {
        set_link(link_status::kConnecting, std::nullopt);
        poll();
    }

    const LinkState& state() const { return report_.state(); }
    bool probe_done() const { return probe_finished_; }

private:
    static SoupSession* new_session() {
        SoupSession* session = soup_session_new();
        soup_session_set_timeout(session, kRequestTimeoutSeconds);
        soup_session_set_user_agent(session, "Trolvin");
        // The password goes only with Digest: the session cannot even answer a Basic challenge.
        soup_session_remove_feature_by_type(session, SOUP_TYPE_AUTH_BASIC);
        // The printer is on the local network: no proxy stands between.
        soup_session_set_proxy_resolver(session, nullptr);
        return session;
    }

    void line(std::string_view text) const { report_.line(text); }
    void set_link(const char* link, std::optional<std::string> message) { report_.set_link(link, std::move(message)); }

    // --- the poll ---------------------------------------------------------

    void remove_poll() {
        if (poll_ == 0) return;
        if (GSource* source = g_main_context_find_source_by_id(context_, poll_)) g_source_destroy(source);
        poll_ = 0;
    }

    void schedule_poll(guint seconds) {
        remove_poll();
        GSource* source = g_timeout_source_new_seconds(seconds);
        g_source_set_callback(source, on_poll, this, nullptr);
        poll_ = g_source_attach(source, context_);
        g_source_unref(source);
    }

    static gboolean on_poll(gpointer data) {
        auto* self = static_cast<PrusaLinkLink*>(data);
        self->poll_ = 0;
        self->poll();
        return G_SOURCE_REMOVE;
    }

    void poll() {
        // Asked when missing only: after a refusal it is read again, as the
        // user may have changed it since.
        if (!secret_) {
            if (auto stored = printer_secret(app_, printer_.id)) secret_ = *stored;
        }
        if (!secret_) return fail(kNoPassword);
        get(kPrusaLinkStatusPath, [this](SoupMessage* message, std::expected<HttpAnswer, HttpFault> answer) {
            auto body = body_of(kPrusaLinkStatusPath, message, answer);
            if (!body) return;
            auto status = decode_prusalink_status(**body);
            if (!status) return fail(status.error());
            take_status(std::move(*status));
        });
    }

    // The loss or the fault is the link's state, and it tries again after a
    // pause that grows while the fault stays.
    void fail(const std::string& message) {
        set_link(link_status::kError, message);
        if (probe_) {
            probe_finished_ = true;
            return;
        }
        remove_poll();
        backoff_.schedule([this] { poll(); });
    }

    using Answered = std::function<void(SoupMessage*, std::expected<HttpAnswer, HttpFault>)>;

    void get(std::string_view path, Answered answered) {
        GUri* uri = g_uri_build(G_URI_FLAGS_NONE, "http", nullptr, printer_.host.c_str(),
                                static_cast<gint>(printer_.port), std::string(path).c_str(), nullptr, nullptr);
        SoupMessage* message = soup_message_new_from_uri(SOUP_METHOD_GET, uri);
        g_uri_unref(uri);
        // An address no URI can carry reaches no printer.
        if (message == nullptr) return fail(kUnreachable);
        soup_message_headers_append(soup_message_get_request_headers(message), "Accept", "application/json");
        // A redirect would take the password's digest to whatever it names: answered as it is instead.
        soup_message_add_flags(message, SOUP_MESSAGE_NO_REDIRECT);
        g_signal_connect(message, "authenticate", G_CALLBACK(on_authenticate), this);
        refused_ = false;
        in_flight_ = message;
        send_bounded(session_, message, kMaxPrinterAnswerBytes, cancellable_,
                     [this, message, answered = std::move(answered)](std::expected<HttpAnswer, HttpFault> answer) {
                         // Not called once the link is gone (cancelled).
                         g_signal_handlers_disconnect_by_data(message, this);
                         in_flight_ = nullptr;
                         answered(message, std::move(answer));
                         g_object_unref(message);
                     });
    }

    static gboolean on_authenticate(SoupMessage*, SoupAuth* auth, gboolean retrying, gpointer data) {
        auto* self = static_cast<PrusaLinkLink*>(data);
        if (g_ascii_strcasecmp(soup_auth_get_scheme_name(auth), "Digest") != 0) return FALSE;
        // Asked again for the same request: the password was refused.
        if (retrying || !self->secret_) {
            self->refused_ = true;
            return FALSE;
        }
        const std::string user = self->printer_.username.value_or(kDefaultUser);
        soup_auth_authenticate(auth, user.c_str(), self->secret_->c_str());
        return TRUE;
    }

    // The body of a 200 (nullopt inside for a 204); anything else has been
    // made the link's state, and the answer is nullopt.
    std::optional<std::optional<std::string>> body_of(std::string_view path, SoupMessage* message,
                                                      std::expected<HttpAnswer, HttpFault>& answer) {
        if (!answer) {
            fail(answer.error() == HttpFault::too_large ? prusalink_unexpected(path, "zu groß") : kUnreachable);
            return std::nullopt;
        }
        if (answer->status == SOUP_STATUS_OK) return std::optional<std::string>(std::move(answer->body));
        if (answer->status == SOUP_STATUS_NO_CONTENT) return std::optional<std::string>();
        if (answer->status == SOUP_STATUS_UNAUTHORIZED) {
            const bool digest = offers_digest(message);
            if (digest && refused_ && !probe_) secret_.reset();
            fail(digest ? kAccessRefused : kBasicOnly);
            return std::nullopt;
        }
        fail(prusalink_unexpected(path, fmt::format("HTTP {}", answer->status)));
        return std::nullopt;
    }

    // --- the job ------------------------------------------------------------

    void take_status(PrusaLinkStatus status) {
        backoff_.reset();
        set_link(link_status::kConnected, std::nullopt);
        if (probe_) {
            probe_finished_ = true;
            return;
        }
        const bool under_way = prusalink_job_under_way(status);
        const bool new_job = under_way && (!followed_ || followed_->job.id != *status.job_id);
        // An end is looked at once per job: the host shows it until the next one starts.
        const bool unsettled_end = ends_a_job(status.state) && (status.job_id ? settled_ != *status.job_id
                                                                              : followed_.has_value());
        last_status_ = std::move(status);
        if (new_job || unsettled_end) return fetch_job();
        follow_on();
    }

    void follow_on() {
        report_.set_job(prusalink_live_job(last_status_, followed_ ? followed_->name : std::string()));
        schedule_poll(prusalink_poll_seconds(last_status_));
    }

    void fetch_job() {
        get(kPrusaLinkJobPath, [this](SoupMessage* message, std::expected<HttpAnswer, HttpFault> answer) {
            auto body = body_of(kPrusaLinkJobPath, message, answer);
            if (!body) return;
            std::optional<PrusaLinkJob> job;
            if (*body) {
                auto decoded = decode_prusalink_job(**body);
                if (!decoded) return fail(decoded.error());
                job = std::move(*decoded);
            } else if (followed_ && ends_a_job(last_status_.state)) {
                // The job's answer is gone already: the one followed ends as the status says.
                job = followed_->job;
                job->state = last_status_.state;
                job->progress = last_status_.progress.value_or(job->progress);
            }
            if (job) take_job(*job);
            follow_on();
        });
    }

    void take_job(const PrusaLinkJob& job) {
        const std::int64_t now = std::time(nullptr);
        if (ends_a_job(job.state)) return record_end(job, now);
        const bool known = followed_ && followed_->job.id == job.id && followed_->task == prusalink_task(job);
        if (known) {
            followed_->job = job;
            return;
        }
        // Seen before by this or another process (a restart, a loss): its start stays the one first seen.
        auto pending = pending_job_key(app_, printer_.id, prusalink_task(job));
        if (!pending) return line(pending.error());
        const JobKey key = *pending ? **pending : prusalink_job_key(job, now);
        const JobContext context = prusalink_job_context(job);
        if (auto noted = note_job_started(app_, printer_.id, key, context); !noted) return line(noted.error());
        followed_ = Followed{key, prusalink_task(job), context.name, job};
        // A count begun anew may give the next job a number already settled.
        settled_.reset();
        line(fmt::format("Druck „{}“ läuft", context.name));
    }

    void record_end(const PrusaLinkJob& job, std::int64_t now) {
        settled_ = job.id;
        std::optional<JobKey> key;
        if (followed_ && followed_->task == prusalink_task(job)) {
            key = followed_->key;
        } else {
            auto pending = pending_job_key(app_, printer_.id, prusalink_task(job));
            if (!pending) return line(pending.error());
            key = *pending;
        }
        followed_.reset();
        // A job that ended before any link saw it running is not known.
        if (!key) return;
        const auto end = prusalink_job_end(job, *key, now);
        report_.recorded(record_job_by_tool(app_, printer_.id, *end, [&](const ToolFilaments&) {
            return prusalink_job_grams(job.grams, job.progress, end->status);
        }));
    }

    struct Followed {
        JobKey key;
        std::string task;
        std::string name;
        PrusaLinkJob job;
    };

    AppContext& app_;
    StoredPrinter printer_;
    LinkReport report_;
    // A probe asks once and stores nothing.
    bool probe_;
    std::optional<std::string> secret_;
    GMainContext* context_;
    GCancellable* cancellable_;
    SoupSession* session_;
    SoupMessage* in_flight_ = nullptr;
    RetryBackoff backoff_;
    guint poll_ = 0;
    bool refused_ = false;
    bool probe_finished_ = false;
    PrusaLinkStatus last_status_;
    std::optional<Followed> followed_;
    // The job whose end was dealt with (recorded, or never seen running).
    std::optional<std::int64_t> settled_;
};

}  // namespace

std::unique_ptr<PrinterLink> make_prusalink_link(AppContext& app, const StoredPrinter& printer, EventLine say) {
    return make_running_link<PrusaLinkLink>(app, printer, std::move(say));
}

LinkState probe_prusalink_printer(AppContext& app, const StoredPrinter& printer, std::optional<std::string> secret) {
    return probe_with_link<PrusaLinkLink>(app, printer, std::move(secret));
}

}  // namespace trolvin::links
