#include "shell/bridge_transport.h"

#include <utility>
#include <variant>

#include "core/bridge/page_request.h"
#include "core/json/json_strict.h"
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
    g_object_unref(text);
    release(context, reply);
}

bool sent_by_app_page(WebKitWebView* view) {
    const char* uri = view != nullptr ? webkit_web_view_get_uri(view) : nullptr;
    return uri != nullptr && is_app_uri(uri);
}

}  // namespace

void BridgeTransport::attach(WebKitUserContentManager* content, WebKitWebView* view) {
    view_ = view;
    dropped_.watch(view);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, kBridgeHandlerName, nullptr);
    g_signal_connect(content, "script-message-with-reply-received::bridge", G_CALLBACK(on_message), this);
}

void BridgeTransport::open() {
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
    Message message{{}, JSC_CONTEXT(g_object_ref(jsc_value_get_context(value))),
                    webkit_script_message_reply_ref(reply)};
    if (char* json = jsc_value_to_json(value, 0); json != nullptr) {
        message.json = json;
        g_free(json);
    }
    if (transport->open_ && transport->waiting_.empty()) {
        transport->answer(std::move(message));
    } else {
        transport->waiting_.push_back(std::move(message));
    }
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

    auto outcome = handle_page_request(message.json, app_);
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

void BridgeTransport::release_memory_when_idle() {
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
