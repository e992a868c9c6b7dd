/*
 * Opens the two Avahi libraries at run time and fills an Avahi table with the addresses of their
 * functions, so that nothing has to be linked against them.
 */
#include "core/network/avahi_library.h"

#include "platform/shared_library.h"

namespace trolvin {

namespace {

std::expected<Avahi, std::string> load_avahi() {
    auto common = platform::SharedLibrary::open("libavahi-common.so.3");
    if (!common) return std::unexpected(common.error());
    auto client = platform::SharedLibrary::open("libavahi-client.so.3");
    if (!client) return std::unexpected(client.error());
    Avahi loaded;
// The one name is both the symbol looked up and the member filled. The first symbol that is not
// found ends the loading, with its name in the error.
#define TROLVIN_AVAHI_RESOLVE_IN(library, name) \
    if (!library->resolve(#name, loaded.name)) return std::unexpected(#name " fehlt");
#define TROLVIN_AVAHI_RESOLVE_COMMON(name) TROLVIN_AVAHI_RESOLVE_IN(common, name)
#define TROLVIN_AVAHI_RESOLVE_CLIENT(name) TROLVIN_AVAHI_RESOLVE_IN(client, name)
    TROLVIN_AVAHI_COMMON_FUNCTIONS(TROLVIN_AVAHI_RESOLVE_COMMON)
    TROLVIN_AVAHI_CLIENT_FUNCTIONS(TROLVIN_AVAHI_RESOLVE_CLIENT)
#undef TROLVIN_AVAHI_RESOLVE_CLIENT
#undef TROLVIN_AVAHI_RESOLVE_COMMON
#undef TROLVIN_AVAHI_RESOLVE_IN
    return loaded;
}

}  // namespace

std::expected<const Avahi*, std::string> avahi() { return platform::loaded_once<load_avahi>(); }

}  // namespace trolvin
