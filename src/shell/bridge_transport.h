#pragma once

#include <webkit2/webkit2.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/bridge/page_request.h"
#include "shell/file_drop.h"
#include "shell/gtk_app_context.h"
#include "shell/inventory_browser.h"
#include "shell/remote_inventory.h"

namespace trolvin::shell {

inline constexpr char kBridgeHandlerName[] = "bridge";

// The page's one channel to the program: window.webkit.messageHandlers.bridge.
// Every message is answered exactly once, in arrival order on the UI thread,
// with the answer's JSON text as a string (data, never script text) that the
// page's bridge client parses. Messages that arrive before `open` (the
// start-up hook may spin a dialog's loop) wait and are answered afterwards.
class BridgeTransport {
public:
    explicit BridgeTransport(GtkAppContext& app) : app_(app) {}
    BridgeTransport(const BridgeTransport&) = delete;
    BridgeTransport& operator=(const BridgeTransport&) = delete;

    void attach(WebKitUserContentManager* content, WebKitWebView* view);
    void open();

private:
    struct Message {
        std::string json;  // empty when the page sent something JSON cannot express
        JSCContext* context;
        WebKitScriptMessageReply* reply;
    };

    static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                               gpointer self);
    void answer(Message message);
    void serve(const PageShellRequest& request, JSCContext* context, WebKitScriptMessageReply* reply);
    void forward(const PageForwardRequest& request, JSCContext* context, WebKitScriptMessageReply* reply);
    void serve_connection(const PageConnectionRequest& request, JSCContext* context, WebKitScriptMessageReply* reply);
    void connect(const PageConnectionRequest& request, JSCContext* context, WebKitScriptMessageReply* reply);
    void release_memory_when_idle();

    GtkAppContext& app_;
    WebKitWebView* view_ = nullptr;
    bool open_ = false;
    bool release_pending_ = false;
    std::deque<Message> waiting_;
    // The file of the last import preview: the page asks to import it without
    // ever holding its path.
    std::optional<std::filesystem::path> import_file_;
    FileDrop dropped_;
    // While set, the page works on another PC's inventory: its commands go there.
    std::unique_ptr<RemoteInventory> remote_;
    // A connection being made: kept once its server answered.
    std::unique_ptr<RemoteInventory> connecting_;
    InventoryBrowser browser_;
};

}  // namespace trolvin::shell
