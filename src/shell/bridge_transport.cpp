#include "shell/bridge_transport.h"

#include <utility>
#include <variant>

#include "core/bridge/page_request.h"
#include "core/json/json_strict.h"
#include "core/network/inventory_connection.h"
#include "core/support/diagnostics.h"
#include "platform/allocator_policy.h"
#include "core/storage/backup.h"
#include "shell/asset_scheme.h"
#include "shell/file_choosers.h"
#include "shell/native_dialogs.h"
#include "shell/page_print.h"

namespace trolvin::shell {

namespace {

// Each answer consumes the message's references.
void release(JSCContext* context, WebKitScriptMessageReply* reply) {
    // Balances the two references taken in on_message; neither pointer may be used afterwards.
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
}

// The error goes over as the JSON text of its string: WebKit takes the message
// as a C string and would cut a text at its first NUL. The page's bridge
// client turns it back into the plain string.
void reject(JSCContext* context, WebKitScriptMessageReply* reply, const std::string& error) {
    webkit_script_message_reply_return_error_message(reply, dump_json(OrderedJson(error)).c_str());
    release(context, reply);
}

// The answer goes over as its JSON text: WebKit hands a string to the page's
// process far faster than a value built from the text (a list of 10,000 spools
// took two seconds as a value), and the page parses it in a few milliseconds.
void resolve(JSCContext* context, WebKitScriptMessageReply* reply, const std::string& json) {
    JSCValue* text = jsc_value_new_string(context, json.c_str());
    webkit_script_message_reply_return_value(reply, text);
    // jsc_value_new_string hands over a new reference, so it is dropped here, apart from the two
    // that release gives back.
    g_object_unref(text);
    release(context, reply);
}

// A call that reached nobody: the page's bridge client tells it from a refusal
// by its form, {"unreachable": text}, and shows the connection as lost.
void reject_unreachable(JSCContext* context, WebKitScriptMessageReply* reply, const std::string& error) {
    OrderedJson marked;
    marked["unreachable"] = error;
    webkit_script_message_reply_return_error_message(reply, dump_json(marked).c_str());
    release(context, reply);
}

void settle(JSCContext* context, WebKitScriptMessageReply* reply, const RemoteAnswer& answer) {
    switch (answer.kind) {
        case RemoteAnswer::Kind::answer:
            return resolve(context, reply, answer.text);
        case RemoteAnswer::Kind::refused:
            return reject(context, reply, answer.text);
        case RemoteAnswer::Kind::unreachable:
            return reject_unreachable(context, reply, answer.text);
    }
}

// What the page is told of the connection: where, never the token.
std::string connection_state(const RemoteInventory* remote) {
    if (remote == nullptr) return "null";
    OrderedJson state;
    state["host"] = remote->address().host;
    state["port"] = remote->address().port;
    return dump_json(state);
}

// The probe a new connection must answer before it is kept: a read any token may make.
constexpr char kProbeCommand[] = "get_change_token";

// Judges the address the view has when the message is answered. No view or no address counts as a
// foreign page.
bool sent_by_app_page(WebKitWebView* view) {
    const char* uri = view != nullptr ? webkit_web_view_get_uri(view) : nullptr;
    return uri != nullptr && is_app_uri(uri);
}

}  // namespace

// The signal keeps a bare pointer to this transport, so the transport must outlive the connection.
void BridgeTransport::attach(WebKitUserContentManager* content, WebKitWebView* view) {
    view_ = view;
    dropped_.watch(view);
    // The registered name and the signal's detail after "::" must be the same word; changing
    // kBridgeHandlerName alone would leave messages without a receiver.
    webkit_user_content_manager_register_script_message_handler_with_reply(content, kBridgeHandlerName, nullptr);
    g_signal_connect(content, "script-message-with-reply-received::bridge", G_CALLBACK(on_message), this);
}

void BridgeTransport::open() {
    // A connection kept from an earlier run: the window works on that inventory again.
    if (auto kept = kept_inventory_connection(app_); !kept) {
        warn_line(kept.error());
    } else if (*kept) {
        remote_ = std::make_unique<RemoteInventory>(std::move(**kept));
    }
    open_ = true;
    while (!waiting_.empty()) {
        Message next = std::move(waiting_.front());
        waiting_.pop_front();
        answer(std::move(next));
    }
}

gboolean BridgeTransport::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                     gpointer self) {
    auto* transport = static_cast<BridgeTransport*>(self);
    // The signal merely lends the value and the reply. Own references let the message outlast this
    // handler, in the queue or in a dialog's callback.
    Message message{{}, JSC_CONTEXT(g_object_ref(jsc_value_get_context(value))),
                    webkit_script_message_reply_ref(reply)};
    if (char* json = jsc_value_to_json(value, 0); json != nullptr) {
        message.json = json;
        g_free(json);
    }
    // Checking the queue as well as open_ stops a new message from overtaking those that open is
    // still working through.
    if (transport->open_ && transport->waiting_.empty()) {
        transport->answer(std::move(message));
    } else {
        transport->waiting_.push_back(std::move(message));
    }
    // TRUE tells WebKit that the reply is taken care of, even when it is sent later.
    return TRUE;
}

void BridgeTransport::answer(Message message) {
    JSCContext* context = message.context;
    WebKitScriptMessageReply* reply = message.reply;
    // WebKit cannot name the frame that sent a message; the navigation lock and
    // the CSP (no frames) keep every sender on the app's own page.
    if (!sent_by_app_page(view_)) {
        reject(context, reply, "Nachricht von einer fremden Seite abgelehnt.");
        return;
    }
    if (message.json.empty()) {
        reject(context, reply, "ungültige Nachricht an das Programm: kein JSON-Wert");
        return;
    }

    auto outcome = handle_page_request(message.json, app_,
                                       remote_ ? PageTarget::other_inventory : PageTarget::own_inventory);
    if (auto* answer = std::get_if<Result<std::string>>(&outcome)) {
        if (!*answer) {
            reject(context, reply, answer->error());
        } else {
            resolve(context, reply, **answer);
        }
        release_memory_when_idle();
        return;
    }

    if (auto* request = std::get_if<PageShellRequest>(&outcome)) {
        serve(*request, context, reply);
        return;
    }
    if (auto* forwarded = std::get_if<PageForwardRequest>(&outcome)) {
        forward(*forwarded, context, reply);
        return;
    }
    if (auto* connection = std::get_if<PageConnectionRequest>(&outcome)) {
        serve_connection(*connection, context, reply);
        return;
    }
    if (std::holds_alternative<PagePrintRequest>(outcome)) {
        print_page(view_, app_.main_window(), [context, reply](const std::string& error) {
            if (error.empty()) {
                resolve(context, reply, "null");
            } else {
                reject(context, reply, error);
            }
        });
        return;
    }

    const auto& dialog = std::get<PageDialogRequest>(outcome);
    if (dialog.ask) {
        show_ask_dialog(app_.main_window(), dialog.title, dialog.text, dialog.kind, [context, reply](bool yes) {
            resolve(context, reply, yes ? "true" : "false");
        });
    } else {
        show_message_dialog(app_.main_window(), dialog.title, dialog.text, dialog.kind, true,
                            [context, reply] { resolve(context, reply, "null"); });
    }
}

// Cancelling a file dialog answers null.
void BridgeTransport::serve(const PageShellRequest& request, JSCContext* context, WebKitScriptMessageReply* reply) {
    const ShellOperation& operation = *request.operation;
    const auto run_on = [this, request, context, reply](const std::filesystem::path& file) {
        if (request.operation->keeps_file) import_file_ = file;
        auto answer = run_on_chosen_file(request, file, app_);
        if (answer) return resolve(context, reply, *answer);
        reject(context, reply, answer.error());
    };
    const auto when_chosen = [run_on, context, reply](std::optional<std::filesystem::path> file) {
        if (!file) return resolve(context, reply, "null");
        run_on(*file);
    };
    switch (operation.source) {
        case FileSource::save_dialog: {
            const std::string name = std::string(operation.suggested_stem) + (request.format == "json" ? ".json" : ".csv");
            choose_file_to_save(app_.main_window(), operation.title, name, when_chosen);
            return;
        }
        case FileSource::open_dialog:
            choose_file_to_open(app_.main_window(), operation.title, operation.filters, when_chosen);
            return;
        case FileSource::dropped_file:
        case FileSource::previewed_file: {
            auto file = operation.source == FileSource::dropped_file ? dropped_.take() : import_file_;
            if (!file) return reject(context, reply, std::string(operation.without_file));
            run_on(*file);
            return;
        }
        case FileSource::backup_folder: {
            auto folder = get_backup_dir(app_);
            if (!folder) return reject(context, reply, folder.error());
            if (auto failed = show_folder(app_.main_window(), *folder)) {
                return reject(context, reply, "Backup-Ordner kann nicht geöffnet werden: " + *failed);
            }
            resolve(context, reply, "null");
            return;
        }
    }
}

void BridgeTransport::forward(const PageForwardRequest& request, JSCContext* context, WebKitScriptMessageReply* reply) {
    remote_->call(request.command, request.args_json,
                  [context, reply](const RemoteAnswer& answer) { settle(context, reply, answer); });
}

void BridgeTransport::serve_connection(const PageConnectionRequest& request, JSCContext* context,
                                       WebKitScriptMessageReply* reply) {
    using Kind = PageConnectionRequest::Kind;
    switch (request.kind) {
        case Kind::state:
            return resolve(context, reply, connection_state(remote_.get()));
        case Kind::find:
            return resolve(context, reply, browser_.found_answer());
        case Kind::disconnect:
            remote_.reset();
            if (auto forgotten = forget_inventory_connection(app_); !forgotten) return reject(context, reply, forgotten.error());
            return resolve(context, reply, "null");
        case Kind::connect:
            return connect(request, context, reply);
    }
}

// The new connection is kept and used only once its server answered the
// probe with the pinned certificate and the token.
void BridgeTransport::connect(const PageConnectionRequest& request, JSCContext* context, WebKitScriptMessageReply* reply) {
    auto address = read_inventory_address(request.pairing_link, request.address);
    if (!address) return reject(context, reply, address.error());
    connecting_ = std::make_unique<RemoteInventory>(std::move(*address));
    RemoteInventory* candidate = connecting_.get();
    candidate->call(kProbeCommand, "{}", [this, candidate, context, reply](const RemoteAnswer& answer) {
        // A later "Verbinden" replaced this attempt: its answer is only the page's.
        if (connecting_.get() != candidate) return reject(context, reply, answer.text);
        // A refused attempt stays until the next one: it cannot be freed inside its own answer.
        if (answer.kind != RemoteAnswer::Kind::answer) return reject(context, reply, answer.text);
        if (auto kept = keep_inventory_connection(app_, candidate->address()); !kept) {
            return reject(context, reply, kept.error());
        }
        remote_ = std::move(connecting_);
        resolve(context, reply, connection_state(remote_.get()));
    });
}

void BridgeTransport::release_memory_when_idle() {
    // Folds a burst of answers into one release: ten answers before the loop falls idle schedule a
    // single callback.
    if (release_pending_) return;
    release_pending_ = true;
    g_idle_add_once(
        [](gpointer self) {
            static_cast<BridgeTransport*>(self)->release_pending_ = false;
            platform::release_free_memory();
        },
        this);
}

}  // namespace trolvin::shell
