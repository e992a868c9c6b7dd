#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/printers/printer_state.h"

#include "links/printer_link.h"

namespace trolvin::links {

// JSON-RPC 2.0 over Moonraker's websocket (libsoup, on GLib's loop), the API
// key, when one is stored, in the request's X-Api-Key header. It subscribes
// print_stats and virtual_sdcard and follows their updates; a job's end is
// recorded with the file's metadata, and on every connection the host's job
// history catches up on what ended while nothing was connected.
std::unique_ptr<PrinterLink> make_moonraker_link(AppContext& app, const StoredPrinter& printer, EventLine say);

// Connects once, on a loop of its own, with `secret` (else the stored one)
// and answers what it found within ten seconds; stores nothing.
LinkState probe_moonraker_printer(AppContext& app, const StoredPrinter& printer, std::optional<std::string> secret);

}  // namespace trolvin::links
