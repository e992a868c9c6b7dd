#pragma once

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <functional>
#include <memory>
#include <string>

#include "core/network/inventory_address.h"

namespace trolvin::shell {

// What another PC's server made of one command.
struct RemoteAnswer {
    enum class Kind {
        answer,      // the command's JSON answer
        refused,     // the command or the device was refused: `text` says why
        unreachable  // nothing came back (no connection, timed out, a certificate not the paired one)
    };
    Kind kind;
    std::string text;
};

// The page's commands sent to another PC's inventory: HTTPS to
// `POST /api/v1/call/COMMAND` with the device token, on the window's GLib
// loop (never blocking it), each call bounded by a timeout. The server's
// certificate must be the one the pairing link names: any other ends the
// handshake before a byte of the request, token included, is sent.
class RemoteInventory {
public:
    explicit RemoteInventory(InventoryAddress address);
    ~RemoteInventory();
    RemoteInventory(const RemoteInventory&) = delete;
    RemoteInventory& operator=(const RemoteInventory&) = delete;

    const InventoryAddress& address() const { return address_; }

    // `done` is called exactly once, on the loop; a call still under way when
    // this object goes is answered as unreachable.
    using Answered = std::function<void(RemoteAnswer)>;
    void call(const std::string& command, const std::string& args_json, Answered done);

    struct Call;

private:
    InventoryAddress address_;
    SoupSession* session_;
    GCancellable* cancellable_;
};

// Seconds a call may take before it is given up.
inline constexpr unsigned kRemoteCallTimeoutSeconds = 15;

}  // namespace trolvin::shell
