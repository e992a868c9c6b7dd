/*
 * Looks up the links module's entry points by symbol name and calls them through the function
 * types of the header. A failed lookup is passed on as its error text, before anything has
 * started.
 */
#include "platform/links_module.h"

#include "platform/program_module.h"

namespace trolvin::platform {

namespace {

// Both symbols are resolved before start is called, so links never run without a function that can
// end them.
std::expected<WindowLinks, std::string> start_links(AppContext& app, const char* start_symbol, const char* stop_symbol) {
    auto start = program_module_symbol(TROLVIN_LINKS_MODULE_FILE_NAME, start_symbol);
    if (!start) return std::unexpected(start.error());
    auto stop = program_module_symbol(TROLVIN_LINKS_MODULE_FILE_NAME, stop_symbol);
    if (!stop) return std::unexpected(stop.error());
    return WindowLinks{reinterpret_cast<StartWindowLinksFunction>(*start)(&app),
                       reinterpret_cast<StopWindowLinksFunction>(*stop)};
}

}  // namespace

std::expected<WindowLinks, std::string> start_window_links_through_module(AppContext& app) {
    return start_links(app, kStartWindowLinksSymbol, kStopWindowLinksSymbol);
}

std::expected<WindowLinks, std::string> start_held_links_through_module(AppContext& app) {
    return start_links(app, kStartHeldLinksSymbol, kStopHeldLinksSymbol);
}

// Unlike the two starters, this returns only when the module's run function does.
std::expected<int, std::string> run_monitor_through_module(AppContext& app) {
    auto run = program_module_symbol(TROLVIN_LINKS_MODULE_FILE_NAME, kRunMonitorSymbol);
    if (!run) return std::unexpected(run.error());
    return reinterpret_cast<RunMonitorFunction>(*run)(&app);
}

}  // namespace trolvin::platform
