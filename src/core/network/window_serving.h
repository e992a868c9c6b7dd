#pragma once

#include <cstdint>
#include <string>

#include "core/support/app_context.h"

namespace trolvin {

// The window serves through the server module (trolvin-serve) too, on a thread
// and GLib loop of the module's own, while sharing is on. The module exports these two by name:
// start listens on `address` (empty: every interface) and `port` and answers
// the server (null, with `error` set, when it cannot); stop closes it.
inline constexpr char kStartServingSymbol[] = "trolvin_serve_start";
inline constexpr char kStopServingSymbol[] = "trolvin_serve_stop";
using StartServingFunction = void* (*)(AppContext& app, const char* address, std::uint16_t port, std::string& error);
using StopServingFunction = void (*)(void* server);

}  // namespace trolvin
