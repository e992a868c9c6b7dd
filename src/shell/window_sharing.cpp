/*
 * Starts and stops the server through two functions looked up by name in the serve module. The
 * opaque `server_` doubles as the running flag, which makes a second start or stop do nothing.
 */
#include "shell/window_sharing.h"

#include <fmt/format.h>

#include "core/network/pair_link.h"
#include "platform/program_module.h"

namespace trolvin::shell {

std::expected<void, std::string> WindowSharing::start(AppContext& app) {
    if (server_ != nullptr) return {};
    // Both symbols are resolved before anything starts, so a server is never running without the
    // function that stops it.
    auto start_symbol = platform::program_module_symbol(TROLVIN_SERVE_MODULE_FILE_NAME, kStartServingSymbol);
    if (!start_symbol) return std::unexpected(fmt::format("Das Servermodul lässt sich nicht laden: {}", start_symbol.error()));
    auto stop_symbol = platform::program_module_symbol(TROLVIN_SERVE_MODULE_FILE_NAME, kStopServingSymbol);
    if (!stop_symbol) return std::unexpected(fmt::format("Das Servermodul lässt sich nicht laden: {}", stop_symbol.error()));
    auto bound = last_bound_address(app);
    if (!bound) return std::unexpected(bound.error());
    std::string error;
    void* server = reinterpret_cast<StartServingFunction>(*start_symbol)(app, bound->host.c_str(), bound->port, error);
    if (server == nullptr) return std::unexpected(error);
    // Stored only after success: a failed start leaves the object stopped, and start can be tried
    // again.
    server_ = server;
    stop_ = reinterpret_cast<StopServingFunction>(*stop_symbol);
    return {};
}

void WindowSharing::stop() {
    if (server_ == nullptr) return;
    stop_(server_);
    server_ = nullptr;
}

}  // namespace trolvin::shell
