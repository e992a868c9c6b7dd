/*
 * Picks the link or the probe for a printer by comparing its stored kind with the three HTTP
 * kinds. Two C++ functions hold the choice, and two extern "C" entries wrap them under unmangled
 * names, taking pointers in place of references. A kind that matches none comes back as null from
 * one entry and as false from the other.
 */
#include <fmt/format.h>

#include "links/http/http_kinds.h"
#include "links/http/moonraker_link.h"
#include "links/http/octoprint_link.h"
#include "links/http/prusalink_link.h"

// Each kind of printer spoken to over HTTP (libsoup) adds its link and its
// probe here, and nowhere else.
namespace trolvin::links {

std::unique_ptr<PrinterLink> make_http_link(AppContext& app, const StoredPrinter& printer, EventLine say) {
    if (printer.kind == printer_kind::kMoonraker) return make_moonraker_link(app, printer, std::move(say));
    if (printer.kind == printer_kind::kOctoprint) return make_octoprint_link(app, printer, std::move(say));
    if (printer.kind == printer_kind::kPrusalink) return make_prusalink_link(app, printer, std::move(say));
    return nullptr;
}

std::optional<LinkState> probe_http_printer(AppContext& app, const StoredPrinter& printer,
                                            std::optional<std::string> secret) {
    if (printer.kind == printer_kind::kMoonraker) return probe_moonraker_printer(app, printer, std::move(secret));
    if (printer.kind == printer_kind::kOctoprint) return probe_octoprint_printer(app, printer, std::move(secret));
    if (printer.kind == printer_kind::kPrusalink) return probe_prusalink_printer(app, printer, std::move(secret));
    return std::nullopt;
}

}  // namespace trolvin::links

// The module's entries, for `http_links` in the links module.
extern "C" __attribute__((visibility("default"))) trolvin::links::PrinterLink* trolvin_http_links_make(
    trolvin::AppContext* app, const trolvin::StoredPrinter* printer, const trolvin::links::EventLine* say) {
    // release() gives up ownership, so the link outlives the temporary unique_ptr; a null passes
    // through unchanged.
    return trolvin::links::make_http_link(*app, *printer, *say).release();
}

extern "C" __attribute__((visibility("default"))) bool trolvin_http_links_probe(
    trolvin::AppContext* app, const trolvin::StoredPrinter* printer, const std::optional<std::string>* secret,
    trolvin::LinkState* found) {
    auto probed = trolvin::links::probe_http_printer(*app, *printer, *secret);
    // found is left untouched here, so its content counts only after true.
    if (!probed) return false;
    *found = std::move(*probed);
    return true;
}

// A symbol looked up by name carries no type, so a changed signature would otherwise go unnoticed
// until the call; here it stops the build.
static_assert(std::is_same_v<decltype(&trolvin_http_links_make), trolvin::links::MakeHttpLinkFunction>);
static_assert(std::is_same_v<decltype(&trolvin_http_links_probe), trolvin::links::ProbeHttpPrinterFunction>);
