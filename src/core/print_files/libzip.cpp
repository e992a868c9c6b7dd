/*
 * Fills a table of libzip function pointers at run time; a library that does not open or lacks a
 * function becomes an error text for the user.
 */
#include "core/print_files/libzip.h"

#include <fmt/format.h>

#include "platform/shared_library.h"

namespace trolvin {

namespace {

std::string unavailable(std::string_view reason) {
    return fmt::format("3MF-Dateien können nicht gelesen werden: libzip ({}) lässt sich nicht laden: {}",
                       TROLVIN_LIBZIP_FILE_NAME, reason);
}

std::expected<Libzip, std::string> load() {
    auto library = platform::SharedLibrary::open(TROLVIN_LIBZIP_FILE_NAME);
    if (!library) return std::unexpected(unavailable(library.error()));
    Libzip functions;
// Expands once per listed name, which is both the symbol to look up and the field to fill; the
// first one missing ends the load.
#define TROLVIN_LIBZIP_RESOLVE(name) \
    if (!library->resolve(#name, functions.name)) return std::unexpected(unavailable(#name " fehlt"));
    TROLVIN_LIBZIP_FUNCTIONS(TROLVIN_LIBZIP_RESOLVE)
#undef TROLVIN_LIBZIP_RESOLVE
    return functions;
}

}  // namespace

std::expected<const Libzip*, std::string> libzip() { return platform::loaded_once<load>(); }

}  // namespace trolvin
