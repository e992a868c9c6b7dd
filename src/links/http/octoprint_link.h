#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/printers/printer_state.h"

#include "links/printer_link.h"

namespace trolvin::links {

// OctoPrint's REST API with the API key in `X-Api-Key`, and its push
// messages over the raw websocket `/sockjs/websocket` after the passive
// login; polling `GET /api/job` every five seconds where the websocket is not
// available. A job's end (its event, or the state where no event comes)
// becomes a print with each tool's length weighed with the slot's spool.
std::unique_ptr<PrinterLink> make_octoprint_link(AppContext& app, const StoredPrinter& printer, EventLine say);

// The passive login and `GET /api/job` once, on a loop of its own, with
// `secret` (else the stored one), within ten seconds; stores nothing.
LinkState probe_octoprint_printer(AppContext& app, const StoredPrinter& printer, std::optional<std::string> secret);

}  // namespace trolvin::links
