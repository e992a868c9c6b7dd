#pragma once

#include <span>
#include <string_view>

namespace trolvin {

// `trolvin serve [--address ADDR] [--port PORT]`: serves the inventory to
// other devices until SIGTERM or SIGINT; answers the exit code.
int run_serve_command(std::span<const std::string_view> args);

}  // namespace trolvin
