#include <fmt/format.h>

#include "links/bambu_link.h"
#include "links/http_links.h"
#include "links/printer_link.h"

// Each kind of printer adds its link and its probe here, and nowhere else; a
// kind spoken to over HTTP adds them in links/http/http_kinds.cpp instead.
namespace trolvin::links {

std::unique_ptr<PrinterLink> make_link(AppContext& app, const StoredPrinter& printer, EventLine say) {
    if (printer.kind == printer_kind::kBambu) return make_bambu_link(app, printer, std::move(say));
    return make_link_over_http(app, printer, std::move(say));
}

LinkState probe_printer(AppContext& app, const StoredPrinter& printer, std::optional<std::string> secret) {
    if (printer.kind == printer_kind::kBambu) return probe_bambu_printer(app, printer, std::move(secret));
    if (auto found = probe_over_http(app, printer, secret)) return std::move(*found);
    LinkState none;
    none.link = link_status::kError;
    none.message = fmt::format("Für „{}“ gibt es noch keine Verbindung", printer.kind);
    return none;
}

}  // namespace trolvin::links
