#include "platform/shell_module.h"
#include "platform/links_module.h"

#include <dlfcn.h>
#include <fmt/format.h>

#include <array>
#include <filesystem>
#include <system_error>


namespace trolvin::platform {

namespace {

namespace fs = std::filesystem;

// Only places fixed relative to the program itself are searched, never the
// library search path, so nothing in the environment can put other code here.
std::array<fs::path, 2> module_candidates(const fs::path& program_folder, const char* file_name) {
    return {program_folder / file_name, program_folder / TROLVIN_SHELL_MODULE_FROM_BINDIR / file_name};
}

// The module's entry `symbol`, the module loaded for good: GTK and WebKit
// keep threads and handlers of their own that outlive the window, and so do
// the links' libraries.
std::expected<void*, std::string> module_entry(const char* file_name, const char* symbol) {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) return std::unexpected(fmt::format("/proc/self/exe: {}", error.message()));

    std::string failures;
    for (const fs::path& candidate : module_candidates(program.parent_path(), file_name)) {
        if (!fs::exists(candidate, error)) continue;
        void* module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            failures += fmt::format("{}{}", failures.empty() ? "" : "; ", ::dlerror());
            continue;
        }
        void* entry = ::dlsym(module, symbol);
        if (entry == nullptr) return std::unexpected(fmt::format("{}: {}", candidate.string(), ::dlerror()));
        return entry;
    }
    if (failures.empty()) {
        return std::unexpected(fmt::format("{} not found beside {} or in {}", file_name, program.string(),
                                           (program.parent_path() / TROLVIN_SHELL_MODULE_FROM_BINDIR).lexically_normal().string()));
    }
    return std::unexpected(failures);
}

}  // namespace

std::expected<int, std::string> open_window_through_module(bool automation) {
    auto entry = module_entry(TROLVIN_SHELL_MODULE_FILE_NAME, kOpenWindowSymbol);
    if (!entry) return std::unexpected(entry.error());
    return reinterpret_cast<OpenWindowFunction>(*entry)(automation);
}

std::expected<WindowLinks, std::string> start_window_links_through_module(AppContext& app) {
    auto start = module_entry(TROLVIN_LINKS_MODULE_FILE_NAME, kStartWindowLinksSymbol);
    if (!start) return std::unexpected(start.error());
    auto stop = module_entry(TROLVIN_LINKS_MODULE_FILE_NAME, kStopWindowLinksSymbol);
    if (!stop) return std::unexpected(stop.error());
    return WindowLinks{reinterpret_cast<StartWindowLinksFunction>(*start)(&app),
                       reinterpret_cast<StopWindowLinksFunction>(*stop)};
}

std::expected<int, std::string> run_monitor_through_module(AppContext& app) {
    auto entry = module_entry(TROLVIN_LINKS_MODULE_FILE_NAME, kRunMonitorSymbol);
    if (!entry) return std::unexpected(entry.error());
    return reinterpret_cast<RunMonitorFunction>(*entry)(&app);
}

}  // namespace trolvin::platform
