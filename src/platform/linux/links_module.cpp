#include "platform/links_module.h"

#include "platform/program_module.h"

namespace trolvin::platform {

std::expected<WindowLinks, std::string> start_window_links_through_module(AppContext& app) {
    auto start = program_module_symbol(TROLVIN_LINKS_MODULE_FILE_NAME, kStartWindowLinksSymbol);
    if (!start) return std::unexpected(start.error());
    auto stop = program_module_symbol(TROLVIN_LINKS_MODULE_FILE_NAME, kStopWindowLinksSymbol);
    if (!stop) return std::unexpected(stop.error());
    return WindowLinks{reinterpret_cast<StartWindowLinksFunction>(*start)(&app),
                       reinterpret_cast<StopWindowLinksFunction>(*stop)};
}

std::expected<int, std::string> run_monitor_through_module(AppContext& app) {
    auto run = program_module_symbol(TROLVIN_LINKS_MODULE_FILE_NAME, kRunMonitorSymbol);
    if (!run) return std::unexpected(run.error());
    return reinterpret_cast<RunMonitorFunction>(*run)(&app);
}

}  // namespace trolvin::platform
