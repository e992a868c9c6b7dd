#pragma once

#include <memory>
#include <optional>
#include <string>

#include "links/printer_link.h"

// The links spoken over HTTP and websockets (libsoup, GIO) live in a module of
// their own, trolvin-links-http, loaded at the first such printer's start: a
// monitor of Bambu printers alone never loads libsoup.
namespace trolvin::links {

// The link for an HTTP kind; null for a kind that is not one.
std::unique_ptr<PrinterLink> make_http_link(AppContext& app, const StoredPrinter& printer, EventLine say);
// What a probe found; none for a kind that is not one.
std::optional<LinkState> probe_http_printer(AppContext& app, const StoredPrinter& printer,
                                            std::optional<std::string> secret);

inline constexpr char kMakeHttpLinkSymbol[] = "trolvin_http_links_make";
inline constexpr char kProbeHttpPrinterSymbol[] = "trolvin_http_links_probe";
// The link made is the caller's to delete.
using MakeHttpLinkFunction = PrinterLink* (*)(AppContext* app, const StoredPrinter* printer, const EventLine* say);
using ProbeHttpPrinterFunction = bool (*)(AppContext* app, const StoredPrinter* printer,
                                          const std::optional<std::string>* secret, LinkState* found);

}  // namespace trolvin::links
