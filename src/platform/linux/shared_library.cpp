/*
 * Loads a library with dlopen and looks up its exports by name.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

namespace trolvin::platform {

std::expected<SharedLibrary, std::string> SharedLibrary::open(const char* file_name) {
    // RTLD_NOW makes an unresolved function fail here, not at its first call; RTLD_LOCAL keeps its
    // symbols from libraries loaded later.
    void* handle = ::dlopen(file_name, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        return std::unexpected(reason != nullptr ? std::string(reason) : std::string(file_name));
    }
    return SharedLibrary(handle);
}

void* SharedLibrary::symbol(const char* name) const { return ::dlsym(handle_, name); }

}  // namespace trolvin::platform
