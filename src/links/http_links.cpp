/*
 * Forwards making a printer's link, and probing one, to functions looked up by symbol in a module
 * loaded at run time, and turns a failed lookup into an event line or an error state.
 */
#include "links/http_links.h"

#include <fmt/format.h>

#include <expected>

#include "links/http/http_kinds.h"
#include "platform/program_module.h"

namespace trolvin::links {

namespace {

template <typename Function>
std::expected<Function, std::string> http_entry(const char* symbol) {
    auto found = platform::program_module_symbol(TROLVIN_HTTP_LINKS_MODULE_FILE_NAME, symbol);
    if (!found) return std::unexpected(fmt::format("Modul {} nicht geladen: {}", TROLVIN_HTTP_LINKS_MODULE_FILE_NAME,
                                                   found.error()));
    return reinterpret_cast<Function>(*found);
}

}  // namespace

std::unique_ptr<PrinterLink> make_link_over_http(AppContext& app, const StoredPrinter& printer, EventLine say) {
    // Looked up at the first call only; the outcome, a failure included, holds for as long as the
    // process runs.
    static const auto make = http_entry<MakeHttpLinkFunction>(kMakeHttpLinkSymbol);
    if (!make) {
        say(fmt::format("Drucker „{}“: {}", printer.name, make.error()));
        return nullptr;
    }
    // The entry hands back a plain pointer, owned from here on; null simply becomes an empty link.
    return std::unique_ptr<PrinterLink>((*make)(&app, &printer, &say));
}

std::optional<LinkState> probe_over_http(AppContext& app, const StoredPrinter& printer,
                                         std::optional<std::string> secret) {
    static const auto probe = http_entry<ProbeHttpPrinterFunction>(kProbeHttpPrinterSymbol);
    LinkState found;
    if (!probe) {
        found.link = link_status::kError;
        found.message = probe.error();
        return found;
    }
    // False becomes an empty optional, for which probe_printer builds its own error state.
    if (!(*probe)(&app, &printer, &secret, &found)) return std::nullopt;
    return found;
}

}  // namespace trolvin::links
