/*
 * Opens libcurl at run time, fills a table with its functions and keeps the one outcome, table or
 * reason, for every later caller.
 */
#include "links/libcurl.h"

#include <fmt/format.h>

#include "platform/shared_library.h"

namespace trolvin::links {

namespace {

std::string unavailable(std::string_view reason) {
    return fmt::format("FTPS nicht verfügbar: libcurl ({}) lässt sich nicht laden: {}", TROLVIN_LIBCURL_FILE_NAME,
                       reason);
}

std::expected<Libcurl, std::string> load() {
    auto library = platform::SharedLibrary::open(TROLVIN_LIBCURL_FILE_NAME);
    if (!library) return std::unexpected(unavailable(library.error()));
    Libcurl functions;
// Expands to one lookup per listed name; the first one missing, say curl_free, ends load() with
// "curl_free fehlt" as the reason.
#define TROLVIN_LIBCURL_RESOLVE(name)                                                             \
    functions.name = reinterpret_cast<decltype(functions.name)>(library->symbol(#name));          \
    if (functions.name == nullptr) return std::unexpected(unavailable(#name " fehlt"));
    TROLVIN_LIBCURL_FUNCTIONS(TROLVIN_LIBCURL_RESOLVE)
#undef TROLVIN_LIBCURL_RESOLVE
    if (functions.curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return std::unexpected(unavailable("curl_global_init"));
    return functions;
}

}  // namespace

std::expected<const Libcurl*, std::string> libcurl() {
    // The static is initialised once even when threads arrive together, so curl_global_init is not
    // run twice and the pointer returned below refers to an object that outlives the call.
    static const std::expected<Libcurl, std::string> loaded = load();
    if (!loaded) return std::unexpected(loaded.error());
    return &*loaded;
}

}  // namespace trolvin::links
