#include <fmt/format.h>

#include "links/bambu_link.h"
#include "links/moonraker_link.h"
#include "links/octoprint_link.h"
#include "links/printer_link.h"
#include "links/prusalink_link.h"

// Each kind of printer adds its link and its probe here, and nowhere else.
namespace trolvin::links {

std::unique_ptr<PrinterLink> make_link(AppContext& app, const StoredPrinter& printer, EventLine say) {
    if (printer.kind == printer_kind::kBambu) return make_bambu_link(app, printer, std::move(say));
    if (printer.kind == printer_kind::kMoonraker) return make_moonraker_link(app, printer, std::move(say));
    if (printer.kind == printer_kind::kOctoprint) return make_octoprint_link(app, printer, std::move(say));
    if (printer.kind == printer_kind::kPrusalink) return make_prusalink_link(app, printer, std::move(say));
    return nullptr;
}

LinkState probe_printer(AppContext& app, const StoredPrinter& printer, std::optional<std::string> secret) {
    if (printer.kind == printer_kind::kBambu) return probe_bambu_printer(app, printer, std::move(secret));
    if (printer.kind == printer_kind::kMoonraker) return probe_moonraker_printer(app, printer, std::move(secret));
    if (printer.kind == printer_kind::kOctoprint) return probe_octoprint_printer(app, printer, std::move(secret));
    if (printer.kind == printer_kind::kPrusalink) return probe_prusalink_printer(app, printer, std::move(secret));
    LinkState none;
    none.link = link_status::kError;
    none.message = fmt::format("Für „{}“ gibt es noch keine Verbindung", printer.kind);
    return none;
}

}  // namespace trolvin::links
