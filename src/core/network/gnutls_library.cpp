/*
 * Fills a table of GnuTLS function pointers at run time by expanding the header's function list
 * into one lookup per name, and hands out that table or the reason it could not be filled.
 */
#include "core/network/gnutls_library.h"

#include <fmt/format.h>

#include "platform/shared_library.h"

namespace trolvin {

namespace {

std::string unavailable(std::string_view reason) {
    return fmt::format("Das Zertifikat für das Netzwerk kann nicht erstellt werden: GnuTLS ({}) lässt sich nicht laden: {}",
                       TROLVIN_GNUTLS_FILE_NAME, reason);
}

std::expected<Gnutls, std::string> load() {
    auto library = platform::SharedLibrary::open(TROLVIN_GNUTLS_FILE_NAME);
    if (!library) return std::unexpected(unavailable(library.error()));
    Gnutls functions;
// The first symbol that cannot be found ends the load, so a table is returned only when every
// lookup succeeded.
#define TROLVIN_GNUTLS_RESOLVE(name) \
    if (!library->resolve(#name, functions.name)) return std::unexpected(unavailable(#name " fehlt"));
    TROLVIN_GNUTLS_FUNCTIONS(TROLVIN_GNUTLS_RESOLVE)
#undef TROLVIN_GNUTLS_RESOLVE
    return functions;
}

}  // namespace

std::expected<const Gnutls*, std::string> gnutls() { return platform::loaded_once<load>(); }

}  // namespace trolvin
