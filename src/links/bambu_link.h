#pragma once

#include <memory>

#include "links/printer_link.h"

namespace trolvin::links {

// MQTT 3.1.1 over TLS to a Bambu printer in LAN mode (user "bblp", the access
// code as password), its socket watched by GLib. The printer's certificate is
// pinned by its SHA-256 at the first connection (its common name must be the
// serial); a different one later ends the handshake before anything is sent.
std::unique_ptr<PrinterLink> make_bambu_link(AppContext& app, const StoredPrinter& printer, EventLine say);

}  // namespace trolvin::links
