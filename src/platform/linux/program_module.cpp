#include "platform/program_module.h"

#include "platform/run_program.h"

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
std::array<fs::path, 2> module_candidates(const fs::path& program_folder, const char* module_file_name) {
    return {program_folder / module_file_name, program_folder / TROLVIN_MODULE_FROM_BINDIR / module_file_name};
}

}  // namespace

std::expected<void*, std::string> program_module_symbol(const char* module_file_name, const char* symbol) {
    const auto own = own_program_file();
    if (!own) return std::unexpected(own.error());
    const fs::path program = *own;
    std::error_code error;

    std::string failures;
    for (const fs::path& candidate : module_candidates(program.parent_path(), module_file_name)) {
        if (!fs::exists(candidate, error)) continue;
        // Kept loaded: GTK, WebKit and GLib's networking keep threads and
        // handlers of their own that outlive the call.
        void* module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            failures += fmt::format("{}{}", failures.empty() ? "" : "; ", ::dlerror());
            continue;
        }
        void* address = ::dlsym(module, symbol);
        if (address == nullptr) return std::unexpected(fmt::format("{}: {}", candidate.string(), ::dlerror()));
        return address;
    }
    if (failures.empty()) {
        return std::unexpected(fmt::format("{} not found beside {} or in {}", module_file_name, program.string(),
                                           (program.parent_path() / TROLVIN_MODULE_FROM_BINDIR).lexically_normal().string()));
    }
    return std::unexpected(failures);
}

}  // namespace trolvin::platform
