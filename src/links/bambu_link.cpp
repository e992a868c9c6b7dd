#include "links/bambu_link.h"

#include <fmt/format.h>
#include <glib.h>
#include <mosquitto.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/printers/bambu_state.h"
#include "core/printers/printer_jobs.h"
#include "core/printers/printer_secrets.h"
#include "core/printers/printer_state.h"
#include "core/print_files/print_file_reader.h"
#include "links/certificate_fingerprint.h"
#include "links/ftps_download.h"
#include "links/host_addresses.h"
#include "links/link_messages.h"
#include "links/link_probe.h"
#include "links/link_report.h"
#include "links/retry_backoff.h"

namespace trolvin::links {

namespace {

constexpr int kKeepAliveSeconds = 30;
constexpr char kCodeRefused[] = "Zugangscode abgelehnt";
constexpr char kNoCode[] = "Kein Zugangscode gespeichert";
constexpr char kCertificateChanged[] =
    "Das Zertifikat des Druckers hat sich geändert – in „Drucker“ bestätigen, wenn es der eigene ist";
constexpr char kFileNotFetched[] = "Datei nicht geholt: ";
constexpr std::uint32_t kFilePort = 990;
constexpr char kCertificateForeign[] = "Das Zertifikat gehört nicht zu diesem Drucker (Seriennummer)";

std::string common_name(X509* certificate) {
    char name[256] = {0};
    X509_NAME_get_text_by_NID(X509_get_subject_name(certificate), NID_commonName, name, sizeof name - 1);
    return name;
}

struct MosquittoLibrary {
    MosquittoLibrary() {
        // Before the library's own start: OpenSSL's error strings cost every
        // monitor memory, and no text of OpenSSL reaches a user (the links say
        // what failed in their own words). Once declined here, later requests
        // for them are ignored.
        OPENSSL_init_ssl(OPENSSL_INIT_NO_LOAD_SSL_STRINGS | OPENSSL_INIT_NO_LOAD_CRYPTO_STRINGS, nullptr);
        mosquitto_lib_init();
    }
};

// Where the printer keeps a job's file: the name the report gives, else the
// job's name in the storage's root or its cache folder.
std::vector<std::string> job_file_paths(const JobContext& context) {
    std::vector<std::string> paths;
    if (!context.file.empty()) paths.push_back(context.file.front() == '/' ? context.file : "/" + context.file);
    if (!context.name.empty()) {
        for (const char* folder : {"/", "/cache/"}) {
            for (const char* extension : {".gcode.3mf", ".3mf"}) {
                const std::string path = folder + context.name + extension;
                if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
            }
        }
    }
    return paths;
}

class BambuLink : public PrinterLink {
public:
    // A probe's secret: the one given, else the stored one.
    BambuLink(AppContext& app, StoredPrinter printer, EventLine say, bool probe, std::optional<std::string> probe_secret)
        : app_(app),
          printer_(std::move(printer)),
          report_(app, printer_, std::move(say), probe),
          probe_(probe),
          secret_(std::move(probe_secret)),
          context_(g_main_context_ref_thread_default()) {
        links_on_this_thread().push_back(this);
    }

    const LinkState& state() const { return report_.state(); }
    // A probe is done once it knows what it can tell: connected and the
    // trays reported, or why not.
    bool probe_done() const { return probe_finished_ || (report_.state().link == link_status::kConnected && reported_); }

    ~BambuLink() override {
        // A link that ends leaves "off" behind, not the loss its disconnect reports.
        stopping_ = true;
        unwatch();
        remove_source(retry_);
        remove_source(tick_);
        if (client_ != nullptr) {
            mosquitto_disconnect(client_);
            mosquitto_destroy(client_);
        }
        report_.end();
        auto& links = links_on_this_thread();
        links.erase(std::remove(links.begin(), links.end(), this), links.end());
    }

    void start() override {
        static MosquittoLibrary library;
        tick_ = add_timeout(1, on_tick);
        connect();
    }

private:
    // Sources on the context of the thread that made the link: the window's
    // or the monitor's loop, or a probe's own.
    guint add_timeout(guint seconds, GSourceFunc callback) {
        return add_source(g_timeout_source_new_seconds(seconds), callback);
    }

    guint add_source(GSource* source, GSourceFunc callback) {
        g_source_set_callback(source, callback, this, nullptr);
        const guint id = g_source_attach(source, context_);
        g_source_unref(source);
        return id;
    }

    guint add_watch(GIOCondition condition, GIOFunc callback) {
        GSource* source = g_io_create_watch(channel_, condition);
        g_source_set_callback(source, reinterpret_cast<GSourceFunc>(reinterpret_cast<void (*)()>(callback)), this, nullptr);
        const guint id = g_source_attach(source, context_);
        g_source_unref(source);
        return id;
    }

    void remove_source(guint id) {
        if (id == 0) return;
        if (GSource* source = g_main_context_find_source_by_id(context_, id)) g_source_destroy(source);
    }

    void line(std::string_view text) const { report_.line(text); }
    void set_link(const char* link, std::optional<std::string> message) { report_.set_link(link, std::move(message)); }

    bool prepare_client() {
        // Asked once, not at every reconnect: the secret store answers on
        // this thread, and a slow one would hold the window each time.
        if (!secret_) {
            auto stored = printer_secret(app_, printer_.id);
            if (stored) secret_ = *stored;
        }
        if (!secret_) {
            set_link(link_status::kError, kNoCode);
            probe_finished_ = true;
            return false;
        }
        if (client_ == nullptr) {
            client_ = mosquitto_new(nullptr, true, this);
            if (client_ == nullptr) return false;
            mosquitto_int_option(client_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
            mosquitto_connect_callback_set(client_, on_connect);
            mosquitto_disconnect_callback_set(client_, on_disconnect);
            mosquitto_message_callback_set(client_, on_message);
            // Our context as it is: the library's defaults would verify
            // against a CA, and the printer's own certificate is pinned instead.
            mosquitto_int_option(client_, MOSQ_OPT_SSL_CTX_WITH_DEFAULTS, 0);
            mosquitto_void_option(client_, MOSQ_OPT_SSL_CTX, shared_tls_context());
        }
        mosquitto_username_pw_set(client_, "bblp", secret_->c_str());
        return true;
    }

    void connect() {
        certificate_fault_.reset();
        if (!prepare_client()) return schedule_retry();
        set_link(link_status::kConnecting, report_.state().message);
        resolve();
    }

    // The printer's name is looked up off the loop at every attempt, on a
    // worker thread (the library's own lookup would hold every link and the
    // window while a slow name server answers; the printer's address may have
    // changed since). The connection then goes to an address; the pin is what
    // is checked. GLib's own resolver would load GIO, 2 MB for this alone.
    void resolve() {
        addresses_.clear();
        next_address_ = 0;
        const std::uint64_t lookup = ++lookups_;
        auto found = std::make_shared<std::vector<std::string>>();
        run_off_loop([host = printer_.host, found] { *found = host_addresses(host); },
                     [lookup, found](BambuLink& link) {
                         // A lookup that answers after a newer one began is dropped.
                         if (link.lookups_ != lookup) return;
                         link.addresses_ = std::move(*found);
                         link.connect_to_next_address();
                     });
    }

    // `work` on a worker thread, then `answer` on this link's loop in an idle
    // source, unless the link has ended meanwhile.
    void run_off_loop(std::function<void()> work, std::function<void(BambuLink&)> answer) {
        std::thread([work = std::move(work), back = new Answer{alive_, std::move(answer)},
                     loop = g_main_context_ref(context_)]() {
            work();
            GSource* source = g_idle_source_new();
            g_source_set_callback(source, on_answer, back, nullptr);
            g_source_attach(source, loop);
            g_source_unref(source);
            g_main_context_unref(loop);
        }).detach();
    }

    struct Answer {
        std::weak_ptr<BambuLink*> link;
        std::function<void(BambuLink&)> answer;
    };

    static gboolean on_answer(gpointer data) {
        const std::unique_ptr<Answer> back(static_cast<Answer*>(data));
        if (const auto link = back->link.lock()) back->answer(**link);
        return G_SOURCE_REMOVE;
    }

    void connect_to_next_address() {
        if (next_address_ >= addresses_.size()) return lost();
        const std::string& address = addresses_[next_address_++];
        if (mosquitto_connect_async(client_, address.c_str(), static_cast<int>(printer_.port), kKeepAliveSeconds) !=
            MOSQ_ERR_SUCCESS) {
            return lost();
        }
        watch();
    }

    static gboolean on_next_address(gpointer data) {
        auto* self = static_cast<BambuLink*>(data);
        self->retry_ = 0;
        self->connect_to_next_address();
        return G_SOURCE_REMOVE;
    }

    void schedule_retry() {
        unwatch();
        if (retry_ != 0) return;
        retry_ = add_timeout(backoff_, on_retry);
        backoff_ = std::min(backoff_ * 2, kLastRetrySeconds);
    }

    // The connection is gone or never came: say why, and try again later.
    void lost() {
        // The library reports one loss twice (the callback, then the loop's answer).
        if (retry_ != 0) return;
        // A name with several addresses (IPv6 and IPv4, say): the next one is
        // tried at once, unless the printer answered and refused.
        if (!connected_ && !certificate_fault_ && !refused_ && next_address_ < addresses_.size()) {
            unwatch();
            retry_ = add_source(g_idle_source_new(), on_next_address);
            return;
        }
        connected_ = false;
        if (certificate_fault_) {
            set_link(link_status::kError, *certificate_fault_);
        } else if (refused_) {
            set_link(link_status::kError, kCodeRefused);
            // The code may have been changed since: the next try asks for it again.
            if (!probe_) secret_.reset();
        } else {
            set_link(link_status::kError, kUnreachable);
        }
        refused_ = false;
        if (probe_) {
            probe_finished_ = true;
            return unwatch();
        }
        schedule_retry();
    }

    void watch() {
        unwatch();
        const int socket = mosquitto_socket(client_);
        if (socket < 0) return;
        channel_ = g_io_channel_unix_new(socket);
        read_watch_ = add_watch(static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), on_readable);
        update_write_watch();
    }

    void unwatch() {
        remove_source(read_watch_);
        remove_source(write_watch_);
        read_watch_ = write_watch_ = 0;
        if (channel_ != nullptr) g_io_channel_unref(channel_);
        channel_ = nullptr;
    }

    void update_write_watch() {
        if (channel_ == nullptr) return;
        const bool wanted = mosquitto_want_write(client_);
        if (wanted && write_watch_ == 0) {
            write_watch_ = add_watch(G_IO_OUT, on_writable);
        } else if (!wanted && write_watch_ != 0) {
            remove_source(write_watch_);
            write_watch_ = 0;
        }
    }

    void after_loop(int rc) {
        if (rc == MOSQ_ERR_CONN_REFUSED) refused_ = true;
        if (rc != MOSQ_ERR_SUCCESS) return lost();
        // The socket may be new after the library reconnected.
        if (channel_ != nullptr && g_io_channel_unix_get_fd(channel_) != mosquitto_socket(client_)) watch();
        update_write_watch();
    }

    static gboolean on_readable(GIOChannel*, GIOCondition condition, gpointer data) {
        auto* self = static_cast<BambuLink*>(data);
        const guint watch = self->read_watch_;
        self->after_loop(mosquitto_loop_read(self->client_, 1));
        // A socket refused or closed before the handshake ended: the library
        // would wait on it as a handshake still under way, and the watch would
        // fire again at once, forever, on the loop the window draws on.
        const bool gone = (condition & G_IO_ERR) != 0 || (condition & (G_IO_HUP | G_IO_IN)) == G_IO_HUP ||
                          ((condition & G_IO_HUP) != 0 && self->report_.state().link != link_status::kConnected);
        if (gone && self->read_watch_ == watch && watch != 0) self->lost();
        return self->read_watch_ == watch && watch != 0 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
    }

    static gboolean on_writable(GIOChannel*, GIOCondition, gpointer data) {
        auto* self = static_cast<BambuLink*>(data);
        const guint watch = self->write_watch_;
        self->after_loop(mosquitto_loop_write(self->client_, 1));
        // update_write_watch removes the source itself when done.
        return self->write_watch_ == watch && watch != 0 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
    }

    static gboolean on_tick(gpointer data) {
        auto* self = static_cast<BambuLink*>(data);
        if (self->channel_ != nullptr) self->after_loop(mosquitto_loop_misc(self->client_));
        return G_SOURCE_CONTINUE;
    }

    static gboolean on_retry(gpointer data) {
        auto* self = static_cast<BambuLink*>(data);
        self->retry_ = 0;
        self->connect();
        return G_SOURCE_REMOVE;
    }

    static void on_connect(mosquitto*, void* data, int rc) {
        auto* self = static_cast<BambuLink*>(data);
        if (rc != 0) {
            // 4: bad user name or password, 5: not authorised.
            self->refused_ = rc == 4 || rc == 5;
            return;
        }
        self->backoff_ = kFirstRetrySeconds;
        self->connected_ = true;
        const std::string serial = self->printer_.serial.value_or("");
        mosquitto_subscribe(self->client_, nullptr, fmt::format("device/{}/report", serial).c_str(), 0);
        const std::string pushall = R"({"pushing":{"sequence_id":"0","command":"pushall","version":1,"push_target":1}})";
        mosquitto_publish(self->client_, nullptr, fmt::format("device/{}/request", serial).c_str(),
                          static_cast<int>(pushall.size()), pushall.data(), 0, false);
        self->set_link(link_status::kConnected, std::nullopt);
    }

    static void on_disconnect(mosquitto*, void* data, int) {
        auto* self = static_cast<BambuLink*>(data);
        if (self->stopping_) return;
        self->unwatch();
        self->lost();
    }

    static void on_message(mosquitto*, void* data, const mosquitto_message* message) {
        auto* self = static_cast<BambuLink*>(data);
        const std::string_view payload(static_cast<const char*>(message->payload),
                                       static_cast<std::size_t>(std::max(message->payloadlen, 0)));
        self->take_report(payload);
    }

    void take_report(std::string_view payload) {
        auto report = decode_bambu_report(payload);
        if (!report) return line(report.error());
        if (!*report) return;
        const auto events = tracker_.feed(**report, std::time(nullptr));
        if (!(*report)->trays.empty()) reported_ = true;
        for (const JobEvent& event : probe_ ? std::vector<JobEvent>() : events) {
            if (const auto* started = std::get_if<JobStarted>(&event)) {
                if (auto noted = note_job_started(app_, printer_.id, started->key, started->context); !noted) {
                    line(noted.error());
                } else {
                    line(fmt::format("Druck „{}“ läuft", started->context.name));
                }
            } else if (const auto* end = std::get_if<JobEnd>(&event)) {
                record(*end);
            }
        }
        report_.set_job(tracker_.live_job(), tracker_.reported_trays());
    }

    // The job's sliced file is fetched on a worker thread, so the loop the
    // window draws on never waits for the printer; its answer comes back to
    // this link's loop in an idle source, and the job is recorded there.
    void record(const JobEnd& end) {
        auto context = pending_job(app_, printer_.id, end.key);
        if (!context) return line(context.error());
        if (!*context) return;
        FtpsRequest request;
        request.host = printer_.host;
        request.port = printer_.file_port.value_or(kFilePort);
        request.user = "bblp";
        request.secret = secret_.value_or("");
        request.pinned_sha256 = printer_.certificate_sha256.value_or("");
        request.paths = job_file_paths(**context);
        auto file = std::make_shared<std::expected<FtpsFile, std::string>>();
        run_off_loop([request = std::move(request), file] { *file = download_over_ftps(request); },
                     [end, plate = (*context)->plate, file](BambuLink& link) { link.record_with_file(end, *file, plate); });
    }

    void record_with_file(const JobEnd& end, const std::expected<FtpsFile, std::string>& file,
                          std::optional<std::uint32_t> plate) {
        std::optional<PrintFileSummary> summary;
        if (file) {
            auto read = summarise_three_mf_bytes(file->bytes, file->path, {}, plate);
            if (read) {
                summary = std::move(*read);
            } else {
                line(fmt::format("{}{}", kFileNotFetched, read.error()));
            }
        } else {
            line(fmt::format("{}{}", kFileNotFetched, file.error()));
        }
        report_.recorded(record_job(app_, printer_.id, end, summary));
    }

    // One client context for every link: an OpenSSL context costs more memory
    // than the rest of an idle link. Nothing in it is a printer's own: each
    // connection's certificate is checked against its own link's pin.
    static SSL_CTX* shared_tls_context() {
        static SSL_CTX* const context = [] {
            SSL_CTX* made = SSL_CTX_new(TLS_client_method());
            SSL_CTX_set_min_proto_version(made, TLS1_2_VERSION);
            SSL_CTX_set_verify(made, SSL_VERIFY_PEER, on_verify);
            return made;
        }();
        return context;
    }

    // A link's handshake runs on the thread that made the link.
    static std::vector<BambuLink*>& links_on_this_thread() {
        thread_local std::vector<BambuLink*> links;
        return links;
    }

    // The link whose connection is in the handshake; null for none of ours.
    static BambuLink* link_of(const SSL* ssl) {
        for (BambuLink* link : links_on_this_thread()) {
            if (link->client_ != nullptr && mosquitto_ssl_get(link->client_) == ssl) return link;
        }
        return nullptr;
    }

    // The leaf's fingerprint decides; the chain above it is the printer's own.
    static int on_verify(int, X509_STORE_CTX* store) {
        if (X509_STORE_CTX_get_error_depth(store) > 0) return 1;
        auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
        BambuLink* self = link_of(ssl);
        if (self == nullptr) return 0;
        X509* certificate = X509_STORE_CTX_get_current_cert(store);
        const auto fingerprint = certificate_sha256(certificate);
        if (!fingerprint) return 0;
        return self->accept_certificate(*fingerprint, common_name(certificate)) ? 1 : 0;
    }

    bool accept_certificate(const std::string& fingerprint, const std::string& name) {
        // The pin may have been accepted anew in the window since the start.
        if (auto printers = stored_printers(app_)) {
            for (const StoredPrinter& stored : *printers) {
                if (stored.id == printer_.id) printer_.certificate_sha256 = stored.certificate_sha256;
            }
        }
        if (printer_.certificate_sha256) {
            if (*printer_.certificate_sha256 == fingerprint) return true;
            certificate_fault_ = kCertificateChanged;
            return false;
        }
        if (name != printer_.serial.value_or("")) {
            certificate_fault_ = kCertificateForeign;
            return false;
        }
        if (probe_) return true;
        if (auto pinned = pin_printer_certificate(app_, printer_.id, fingerprint); !pinned) {
            line(pinned.error());
            return false;
        }
        printer_.certificate_sha256 = fingerprint;
        line("Zertifikat des Druckers gemerkt");
        return true;
    }

    AppContext& app_;
    StoredPrinter printer_;
    LinkReport report_;
    mosquitto* client_ = nullptr;
    GIOChannel* channel_ = nullptr;
    guint read_watch_ = 0;
    guint write_watch_ = 0;
    guint retry_ = 0;
    guint tick_ = 0;
    guint backoff_ = kFirstRetrySeconds;
    // Connected since the last loss: a loss then means no next address is tried.
    bool connected_ = false;
    std::uint64_t lookups_ = 0;
    std::vector<std::string> addresses_;
    std::size_t next_address_ = 0;
    bool refused_ = false;
    bool stopping_ = false;
    // A probe connects once and stores nothing: no state, no job, no pin.
    bool probe_;
    // The access code for the link's life; a probe's is the one it was given.
    std::optional<std::string> secret_;
    bool probe_finished_ = false;
    bool reported_ = false;
    GMainContext* context_;
    std::optional<std::string> certificate_fault_;
    BambuJobTracker tracker_;
    // A file fetched after the link ended finds it gone.
    std::shared_ptr<BambuLink*> alive_ = std::make_shared<BambuLink*>(this);
};

}  // namespace

std::unique_ptr<PrinterLink> make_bambu_link(AppContext& app, const StoredPrinter& printer, EventLine say) {
    return make_running_link<BambuLink>(app, printer, std::move(say));
}

LinkState probe_bambu_printer(AppContext& app, const StoredPrinter& printer, std::optional<std::string> secret) {
    return probe_with_link<BambuLink>(app, printer, std::move(secret));
}

}  // namespace trolvin::links
