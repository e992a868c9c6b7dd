#include "platform/shell_module.h"

#include <dlfcn.h>
#include <fmt/format.h>

#include <array>
#include <filesystem>
#include <system_error>


namespace trolvin::platform {

namespace {

namespace fs = std::filesystem;

// The module's file name as the build writes it.
constexpr char kModuleFileName[] = TROLVIN_SHELL_MODULE_FILE_NAME;

// Only places fixed relative to the program itself are searched, never the
// library search path, so nothing in the environment can put other code here.
std::array<fs::path, 2> module_candidates(const fs::path& program_folder) {
    return {program_folder / kModuleFileName,
            program_folder / TROLVIN_SHELL_MODULE_FROM_BINDIR / kModuleFileName};
}

}  // namespace

std::expected<int, std::string> open_window_through_module(bool automation) {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) return std::unexpected(fmt::format("/proc/self/exe: {}", error.message()));

    std::string failures;
    for (const fs::path& candidate : module_candidates(program.parent_path())) {
        if (!fs::exists(candidate, error)) continue;
        void* module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            failures += fmt::format("{}{}", failures.empty() ? "" : "; ", ::dlerror());
            continue;
        }
        auto* open_window =
            reinterpret_cast<OpenWindowFunction>(::dlsym(module, kOpenWindowSymbol));
        if (open_window == nullptr) return std::unexpected(fmt::format("{}: {}", candidate.string(), ::dlerror()));
        // The module stays loaded until the process ends: GTK and WebKit keep
        // threads and handlers of their own that outlive the window.
        return open_window(automation);
    }
    if (failures.empty()) {
        return std::unexpected(fmt::format("{} not found beside {} or in {}", kModuleFileName,
                                           program.string(),
                                           (program.parent_path() / TROLVIN_SHELL_MODULE_FROM_BINDIR).lexically_normal().string()));
    }
    return std::unexpected(failures);
}

}  // namespace trolvin::platform
