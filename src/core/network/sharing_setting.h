#pragma once

#include <optional>
#include <string>

#include "core/support/app_context.h"
#include "core/support/result.h"

namespace trolvin {

// "Im Netzwerk freigeben": whether the window serves the inventory, where a
// device reaches it, and the certificate's fingerprint it pins.
struct NetworkSharing {
    bool enabled = false;
    std::string address;                     // https://HOST:PORT
    std::optional<std::string> fingerprint;  // only while on: the certificate is made then
};

Result<bool> network_sharing_enabled(const AppContext& app);
Result<NetworkSharing> get_network_sharing(const AppContext& app);
// Switching on starts the window's server first and stores the setting only
// once it listens, so a port in use leaves sharing off.
Result<NetworkSharing> set_network_sharing(AppContext& app, bool enabled);

}  // namespace trolvin
