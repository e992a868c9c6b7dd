#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/printers/printer_state.h"

#include "links/printer_link.h"

namespace trolvin::links {

// MQTT 3.1.1 over TLS to a Bambu printer in LAN mode (user "bblp", the access
// code as password), its socket watched by GLib. The printer's certificate is
// pinned by its SHA-256 at the first connection (its common name must be the
// serial); a different one later ends the handshake before anything is sent.
std::unique_ptr<PrinterLink> make_bambu_link(AppContext& app, const StoredPrinter& printer, EventLine say);

// Connects once, on a loop of its own, with `secret` (else the stored one)
// and answers what it found within ten seconds; stores nothing.
LinkState probe_bambu_printer(AppContext& app, const StoredPrinter& printer, std::optional<std::string> secret);

}  // namespace trolvin::links
