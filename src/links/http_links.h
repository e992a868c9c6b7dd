#pragma once

#include <memory>
#include <optional>
#include <string>

#include "links/printer_link.h"

namespace trolvin::links {

// A printer spoken to over HTTP: its link from the module of those kinds
// (links/http/http_kinds.h), loaded at the first one. Null for a kind that is
// not one, or when the module cannot be loaded (`say` tells why).
std::unique_ptr<PrinterLink> make_link_over_http(AppContext& app, const StoredPrinter& printer, EventLine say);

// What a probe found; none for a kind that is not one. A module that cannot
// be loaded is the state's message.
std::optional<LinkState> probe_over_http(AppContext& app, const StoredPrinter& printer,
                                         std::optional<std::string> secret);

}  // namespace trolvin::links
