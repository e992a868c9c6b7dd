#include "links/http/moonraker_link.h"

#include <fmt/format.h>
#include <glib.h>
#include <libsoup/soup.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/printers/moonraker_messages.h"
#include "core/printers/printer_answer.h"
#include "core/printers/printer_job_grams.h"
#include "core/printers/printer_jobs.h"
#include "core/printers/printer_secrets.h"
#include "links/link_messages.h"
#include "links/link_probe.h"
#include "links/link_report.h"
#include "links/retry_backoff.h"

namespace trolvin::links {

namespace {

constexpr guint kKeepAliveSeconds = 30;
constexpr guint kConnectTimeoutSeconds = 10;
// The websocket's answers as a whole, for faults that are not one message's.
const PrinterAnswer kWebsocket("Moonraker", "websocket");
// Jobs asked for at a time while catching up on the host's history.
constexpr std::int64_t kHistoryPage = 50;

std::string websocket_url(const StoredPrinter& printer) {
    const bool bracketed = printer.host.find(':') != std::string::npos;
    return fmt::format("ws://{}{}{}:{}/websocket", bracketed ? "[" : "", printer.host, bracketed ? "]" : "",
                       printer.port);
}

// "parts/Halter.gcode" → "Halter", as the job is named in "Drucke".
std::string job_name(const std::string& filename) {
    const std::string stem = std::filesystem::path(filename).stem().string();
    return stem.empty() ? filename : stem;
}

bool running(const std::optional<std::string>& state) { return state == "printing" || state == "paused"; }

bool refused(std::optional<std::int64_t> code) { return code == SOUP_STATUS_UNAUTHORIZED || code == SOUP_STATUS_FORBIDDEN; }

void merge(MoonrakerStatus& into, const MoonrakerStatus& update) {
    auto take = [](auto& field, const auto& sent) {
        if (sent) field = sent;
    };
    take(into.state, update.state);
    take(into.filename, update.filename);
    take(into.filament_used_mm, update.filament_used_mm);
    take(into.print_duration_s, update.print_duration_s);
    take(into.total_duration_s, update.total_duration_s);
    take(into.progress, update.progress);
}

std::optional<LiveJob> live_job_of(const MoonrakerStatus& status) {
    if (!running(status.state)) return std::nullopt;
    LiveJob job;
    job.name = job_name(status.filename.value_or(""));
    const double share = status.progress.value_or(0);
    // In whole percent and minutes, as a Bambu printer reports them: the state is
    // stored when the page would show a change, not at every update.
    job.progress = std::round(share * 100);
    const double printing = status.print_duration_s.value_or(0);
    if (share > 0.001 && printing > 0) {
        job.remaining_s = static_cast<std::uint32_t>(std::round(printing * (1 - share) / share / 60) * 60);
    }
    job.status = status.state == "paused" ? "paused" : "running";
    return job;
}

// The job followed live: its key in the store and its file on the host.
struct FollowedJob {
    JobKey key;
    std::string filename;
};

using ReplyHandler = std::function<void(const MoonrakerReply&)>;

class MoonrakerLink : public PrinterLink {
public:
    // A probe's secret: the one given, else the stored one.
    MoonrakerLink(AppContext& app, StoredPrinter printer, EventLine say, bool probe, std::optional<std::string> probe_secret)
        : app_(app),
          printer_(std::move(printer)),
          probe_(probe),
          report_(app, printer_, std::move(say), probe),
          secret_(std::move(probe_secret)),
          secret_read_(secret_.has_value()) {}

    ~MoonrakerLink() override {
        stopping_ = true;
        retry_.cancel();
        if (cancellable_ != nullptr) g_cancellable_cancel(cancellable_);
        g_clear_object(&cancellable_);
        close_connection();
        g_clear_object(&handshake_);
        g_clear_object(&session_);
        report_.end();
    }

    const LinkState& state() const { return report_.state(); }
    bool probe_done() const { return probe_finished_ || subscribed_; }

    void start() override {
        // A host switched off answers nothing: the connection gives up after this, not the system's minutes.
        // No proxy: the printer is on the local network, and a proxy must never see its key.
        session_ = soup_session_new_with_options("timeout", kConnectTimeoutSeconds, "proxy-resolver", nullptr, nullptr);
        connect();
    }

private:
    void line(std::string_view text) const { report_.line(text); }
    void set_link(const char* link, std::optional<std::string> message) { report_.set_link(link, std::move(message)); }

    void connect() {
        // Asked once per refusal, not at every reconnect: the secret store
        // answers on this thread, and a slow one would hold the window each time.
        if (!secret_read_) {
            auto stored = printer_secret(app_, printer_.id);
            if (stored) {
                secret_ = *stored;
            } else {
                line(stored.error());
            }
            secret_read_ = true;
        }
        set_link(link_status::kConnecting, report_.state().message);
        SoupMessage* message = soup_message_new("GET", websocket_url(printer_).c_str());
        if (message == nullptr) return lost(kUnreachable);
        if (secret_ && !secret_->empty()) {
            soup_message_headers_replace(soup_message_get_request_headers(message), "X-Api-Key", secret_->c_str());
        }
        g_clear_object(&handshake_);
        handshake_ = message;
        g_clear_object(&cancellable_);
        cancellable_ = g_cancellable_new();
        soup_session_websocket_connect_async(session_, message, nullptr, nullptr, G_PRIORITY_DEFAULT, cancellable_,
                                             on_connected, new std::weak_ptr<MoonrakerLink*>(alive_));
    }

    static void on_connected(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::weak_ptr<MoonrakerLink*>> handle(static_cast<std::weak_ptr<MoonrakerLink*>*>(data));
        GError* error = nullptr;
        SoupWebsocketConnection* connection = soup_session_websocket_connect_finish(SOUP_SESSION(source), result, &error);
        if (error != nullptr) g_error_free(error);
        auto link = handle->lock();
        if (!link) {
            if (connection != nullptr) g_object_unref(connection);
            return;
        }
        MoonrakerLink* self = *link;
        const guint status = soup_message_get_status(self->handshake_);
        g_clear_object(&self->handshake_);
        if (connection != nullptr) return self->opened(connection);
        if (refused(status)) return self->access_refused();
        // Nothing answered, or something that is no Moonraker's websocket.
        if (status == SOUP_STATUS_NONE) return self->lost(kUnreachable);
        self->lost(kWebsocket.refusal(fmt::format("HTTP {}", status)));
    }

    void opened(SoupWebsocketConnection* connection) {
        connection_ = connection;
        // A longer message is refused by its header, before it is read.
        soup_websocket_connection_set_max_incoming_payload_size(connection, kMaxPrinterAnswerBytes);
        soup_websocket_connection_set_keepalive_interval(connection, kKeepAliveSeconds);
        g_signal_connect(connection, "message", G_CALLBACK(on_message), this);
        g_signal_connect(connection, "closed", G_CALLBACK(on_closed), this);
        g_signal_connect(connection, "error", G_CALLBACK(on_error), this);
        subscribe();
    }

    void subscribe() {
        const OrderedJson objects = {{"print_stats", nullptr}, {"virtual_sdcard", nullptr}};
        request("printer.objects.subscribe", {{"objects", objects}}, [this](const MoonrakerReply& reply) { subscribed(reply); });
    }

    void close_connection() {
        if (connection_ != nullptr) {
            g_signal_handlers_disconnect_by_data(connection_, this);
            if (soup_websocket_connection_get_state(connection_) == SOUP_WEBSOCKET_STATE_OPEN) {
                soup_websocket_connection_close(connection_, SOUP_WEBSOCKET_CLOSE_NORMAL, nullptr);
            }
            g_clear_object(&connection_);
        }
        replies_.clear();
        protocol_fault_.reset();
        subscribed_ = false;
        catching_up_ = false;
        looking_up_ = false;
    }

    // The connection is gone or never came: say why, and try again later.
    void lost(const std::string& why) {
        close_connection();
        set_link(link_status::kError, why);
        if (probe_) {
            probe_finished_ = true;
            return;
        }
        retry_.schedule([this] { connect(); });
    }

    void access_refused() {
        // The key may have been changed since: the next try asks for it again.
        if (!probe_) secret_read_ = false;
        lost(kAccessRefused);
    }

    // `fault` names the host, the answer and what was wrong with it.
    void unexpected(const std::string& fault) { lost(fault); }

    // A frame too long or against the protocol: the connection closes after it.
    static void on_error(SoupWebsocketConnection*, GError* error, gpointer data) {
        auto* self = static_cast<MoonrakerLink*>(data);
        if (error->domain != SOUP_WEBSOCKET_ERROR) return;
        self->protocol_fault_ = error->message;
        self->protocol_fault_too_big_ = error->code == SOUP_WEBSOCKET_CLOSE_TOO_BIG;
    }

    static void on_closed(SoupWebsocketConnection* connection, gpointer data) {
        auto* self = static_cast<MoonrakerLink*>(data);
        if (self->stopping_ || connection != self->connection_) return;
        if (self->protocol_fault_) {
            self->line(*self->protocol_fault_);
            return self->unexpected(kWebsocket.refusal(self->protocol_fault_too_big_ ? "zu groß" : "gegen das Protokoll"));
        }
        self->lost(kUnreachable);
    }

    static void on_message(SoupWebsocketConnection*, gint type, GBytes* message, gpointer data) {
        auto* self = static_cast<MoonrakerLink*>(data);
        if (type != SOUP_WEBSOCKET_DATA_TEXT) return self->unexpected(kWebsocket.refusal("keine Textnachricht"));
        gsize size = 0;
        const auto* text = static_cast<const char*>(g_bytes_get_data(message, &size));
        self->take_message(std::string_view(text == nullptr ? "" : text, size));
    }

    void request(std::string_view method, OrderedJson params, ReplyHandler handler) {
        if (connection_ == nullptr) return;
        const std::int64_t id = ++last_request_;
        replies_[id] = std::move(handler);
        const OrderedJson sent = {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}, {"id", id}};
        soup_websocket_connection_send_text(connection_, dump_json(sent).c_str());
    }

    void take_message(std::string_view text) {
        auto message = decode_moonraker_message(text);
        if (!message) return unexpected(message.error());
        if (const auto* update = std::get_if<MoonrakerStatus>(&*message)) {
            const auto previous = status_.state;
            merge(status_, *update);
            if (subscribed_ && !catching_up_) follow(previous);
            return;
        }
        if (const auto* other = std::get_if<MoonrakerOtherMessage>(&*message)) {
            // Klippy started again: its subscriptions are gone with it.
            if (other->method == "notify_klippy_ready" && subscribed_) subscribe();
            return;
        }
        const auto* reply = std::get_if<MoonrakerReply>(&*message);
        if (reply == nullptr) return;
        const auto waiting = replies_.find(reply->id);
        if (waiting == replies_.end()) return;
        ReplyHandler handler = std::move(waiting->second);
        replies_.erase(waiting);
        if (refused(reply->error_code)) return access_refused();
        handler(*reply);
    }

    void subscribed(const MoonrakerReply& reply) {
        if (reply.error) return unexpected(PrinterAnswer("Moonraker", "printer.objects.subscribe").refusal(*reply.error));
        auto status = decode_moonraker_subscribed(reply.result);
        if (!status) return unexpected(status.error());
        status_ = std::move(*status);
        subscribed_ = true;
        retry_.reset();
        set_link(link_status::kConnected, std::nullopt);
        if (probe_ || catching_up_) return;
        // Also after Klippy started again: a job it broke off is in the history by now.
        catch_up();
    }

    // What ended while nothing was connected: first the jobs seen running and
    // not recorded, each asked for by its id, then the host's history since
    // the last job recorded from it.
    void catch_up() {
        catching_up_ = true;
        auto pending = pending_jobs(app_, printer_.id);
        if (!pending) {
            line(pending.error());
            return read_history();
        }
        if (pending->empty()) return read_history();
        unresolved_ = pending->size();
        for (const JobKey& key : *pending) {
            request("server.history.get_job", {{"uid", key.task}}, [this, key](const MoonrakerReply& reply) {
                if (reply.error) {
                    line(fmt::format("Auftrag {}: {}", key.task, *reply.error));
                } else if (auto job = decode_moonraker_history_job(reply.result); !job) {
                    return unexpected(job.error());
                } else {
                    take_history_job(*job);
                }
                if (--unresolved_ == 0) read_history();
            });
        }
    }

    void read_history() {
        auto since = history_since(app_, printer_.id);
        if (!since) {
            line(since.error());
            return caught_up();
        }
        history_page(*since, 0);
    }

    void history_page(std::int64_t since, std::int64_t start) {
        const OrderedJson params = {{"since", since}, {"order", "asc"}, {"limit", kHistoryPage}, {"start", start}};
        request("server.history.list", params, [this, since, start](const MoonrakerReply& reply) {
            if (reply.error) return unexpected(PrinterAnswer("Moonraker", "server.history.list").refusal(*reply.error));
            auto jobs = decode_moonraker_history_list(reply.result);
            if (!jobs) return unexpected(jobs.error());
            for (const MoonrakerHistoryJob& job : *jobs) take_history_job(job);
            if (static_cast<std::int64_t>(jobs->size()) == kHistoryPage) return history_page(since, start + kHistoryPage);
            caught_up();
        });
    }

    void caught_up() {
        catching_up_ = false;
        follow(std::nullopt);
    }

    // One job of the host's history: an ended one becomes its print (once,
    // by its key), a running one is followed.
    void take_history_job(const MoonrakerHistoryJob& job) {
        const JobKey key{job.job_id, static_cast<std::int64_t>(std::floor(job.start_time.value_or(0)))};
        const auto status = moonraker_end_status(job.status);
        if (!status && job.status != "in_progress") return;
        JobContext context;
        context.name = job_name(job.filename);
        context.file = job.filename;
        if (auto noted = note_job_started(app_, printer_.id, key, context); !noted) return line(noted.error());
        if (!status) {
            if (!followed_ || followed_->key != key) line(fmt::format("Druck „{}“ läuft", context.name));
            followed_ = FollowedJob{key, job.filename};
            return;
        }
        if (followed_ && followed_->key == key) followed_.reset();
        JobEnd end;
        end.key = key;
        end.status = *status;
        end.ended = static_cast<std::int64_t>(std::floor(job.end_time.value_or(job.start_time.value_or(0))));
        record(end, job.metadata, job.filament_used_mm);
    }

    void record(const JobEnd& end, const std::optional<MoonrakerMetadata>& metadata, double filament_used_mm) {
        report_.recorded(record_job_by_tool(app_, printer_.id, end, [&](const ToolFilaments& tools) {
            return moonraker_job_grams(metadata, filament_used_mm, end.status, tools);
        }));
    }

    // The subscribed state moved from `previous`: a job started or ended.
    void follow(const std::optional<std::string>& previous) {
        const std::optional<std::string> ended = status_.state ? moonraker_end_status(*status_.state) : std::nullopt;
        if (running(status_.state)) {
            // A job that starts is looked up even under the followed one's file name: that
            // one may be a job the host left "in_progress" in its history when it went down.
            const bool started = previous && !running(previous);
            if (!followed_ || started || followed_->filename != status_.filename.value_or("")) find_running_job();
        } else if (ended && running(previous)) {
            // Only an end seen happen counts: on connecting print_stats may still show the last
            // job's end while the history names another one running, and only it can tell then.
            if (followed_) {
                end_followed(*ended);
            } else {
                // It ended before its lookup answered: the history has it now.
                find_running_job();
            }
        }
        report_.set_job(live_job_of(status_));
    }

    // print_stats names the file, the history the job: the newest one, if it
    // started after what the store knows of this printer.
    void find_running_job() {
        if (looking_up_) return;
        looking_up_ = true;
        request("server.history.list", {{"limit", 1}, {"order", "desc"}}, [this](const MoonrakerReply& reply) {
            looking_up_ = false;
            if (reply.error) return line(fmt::format("server.history.list: {}", *reply.error));
            auto jobs = decode_moonraker_history_list(reply.result);
            if (!jobs) return unexpected(jobs.error());
            auto since = history_since(app_, printer_.id);
            if (!since) return line(since.error());
            if (jobs->empty() || jobs->front().start_time.value_or(0) <= static_cast<double>(*since)) return;
            take_history_job(jobs->front());
        });
    }

    // The followed job ended in print_stats: its grams from the file's metadata.
    void end_followed(const std::string& status) {
        const FollowedJob job = *followed_;
        followed_.reset();
        JobEnd end;
        end.key = job.key;
        end.status = status;
        end.ended = std::time(nullptr);
        const double used = status_.filament_used_mm.value_or(0);
        request("server.files.metadata", {{"filename", job.filename}}, [this, end, used](const MoonrakerReply& reply) {
            std::optional<MoonrakerMetadata> metadata;
            if (reply.error) {
                line(fmt::format("server.files.metadata: {}", *reply.error));
            } else if (auto decoded = decode_moonraker_metadata(reply.result)) {
                metadata = std::move(*decoded);
            } else {
                line(decoded.error());
            }
            record(end, metadata, used);
        });
    }

    AppContext& app_;
    StoredPrinter printer_;
    // A probe connects once and stores nothing.
    const bool probe_;
    LinkReport report_;
    // The API key for the link's life, read again after a refusal; a probe's is the one it was given.
    std::optional<std::string> secret_;
    bool secret_read_;
    RetryBackoff retry_;
    SoupSession* session_ = nullptr;
    SoupMessage* handshake_ = nullptr;
    GCancellable* cancellable_ = nullptr;
    SoupWebsocketConnection* connection_ = nullptr;
    std::int64_t last_request_ = 0;
    std::map<std::int64_t, ReplyHandler> replies_;
    bool subscribed_ = false;
    bool catching_up_ = false;
    bool looking_up_ = false;
    std::size_t unresolved_ = 0;
    bool stopping_ = false;
    bool probe_finished_ = false;
    MoonrakerStatus status_;
    std::optional<FollowedJob> followed_;
    std::optional<std::string> protocol_fault_;
    bool protocol_fault_too_big_ = false;
    // A connection that completes after the link ended finds it gone.
    std::shared_ptr<MoonrakerLink*> alive_ = std::make_shared<MoonrakerLink*>(this);
};

}  // namespace

std::unique_ptr<PrinterLink> make_moonraker_link(AppContext& app, const StoredPrinter& printer, EventLine say) {
    return make_running_link<MoonrakerLink>(app, printer, std::move(say));
}

LinkState probe_moonraker_printer(AppContext& app, const StoredPrinter& printer, std::optional<std::string> secret) {
    return probe_with_link<MoonrakerLink>(app, printer, std::move(secret));
}

}  // namespace trolvin::links
