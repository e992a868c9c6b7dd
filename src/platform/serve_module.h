#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "core/support/app_context.h"

// The server for other devices lives in a module of its own (trolvin-serve):
// libsoup, GLib's networking and GnuTLS load only to serve.
namespace trolvin::platform {

inline constexpr char kServeSymbol[] = "trolvin_serve_run";
// Serves on `address` (empty: every interface) and `port` (0: one the system
// picks) until SIGTERM or SIGINT; answers the exit code.
using ServeFunction = int (*)(AppContext& app, const char* address, std::uint16_t port);

std::expected<int, std::string> serve_through_module(AppContext& app, const std::string& address, std::uint16_t port);

}  // namespace trolvin::platform
