#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/support/app_context.h"

namespace trolvin {

// The server lives in a module of its own (trolvin-serve): libsoup, GLib's
// networking and GnuTLS load only to serve. Its one entry point, exported by
// this name, serves on `address` (empty: every interface) and `port` (0: one
// the system picks) until SIGTERM or SIGINT and answers the exit code.
inline constexpr char kServeSymbol[] = "trolvin_serve_run";
using ServeFunction = int (*)(AppContext& app, const char* address, std::uint16_t port);

// `trolvin serve [--address ADDR] [--port PORT] [--monitor]`: serves the
// inventory to other devices until SIGTERM or SIGINT, with `--monitor` the
// printers' links on the same loop; answers the exit code.
int run_serve_command(std::span<const std::string_view> args);

}  // namespace trolvin
