#pragma once

#include <expected>
#include <string>

namespace trolvin {
class AppContext;
}

// The links to printers live in a module of their own (trolvin-links) so that
// only the processes that run them load MQTT, TLS and GLib.
namespace trolvin::platform {

inline constexpr char kRunMonitorSymbol[] = "trolvin_links_run_monitor";
using RunMonitorFunction = int (*)(AppContext* app);

// Loads the links module and runs every printer's link until SIGTERM or
// SIGINT; answers the exit code, or why the module could not be loaded.
std::expected<int, std::string> run_monitor_through_module(AppContext& app);

inline constexpr char kStartWindowLinksSymbol[] = "trolvin_links_start_in_window";
inline constexpr char kStopWindowLinksSymbol[] = "trolvin_links_stop_in_window";
using StartWindowLinksFunction = void* (*)(AppContext* app);
using StopWindowLinksFunction = void (*)(void* links);

// The links a window runs on its own GLib loop while it is open; none while a
// monitor runs. `app` must outlive them; `stop` ends them.
struct WindowLinks {
    void* links = nullptr;
    StopWindowLinksFunction stop = nullptr;
};
std::expected<WindowLinks, std::string> start_window_links_through_module(AppContext& app);

inline constexpr char kStartHeldLinksSymbol[] = "trolvin_links_start_held";
inline constexpr char kStopHeldLinksSymbol[] = "trolvin_links_stop_held";

// Every printer's link on the caller's GLib loop, for a caller that already
// holds the monitor lock (`trolvin serve --monitor`); `stop` ends them.
std::expected<WindowLinks, std::string> start_held_links_through_module(AppContext& app);

}  // namespace trolvin::platform
