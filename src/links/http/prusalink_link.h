#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/printers/printer_state.h"

#include "links/printer_link.h"

namespace trolvin::links {

// PrusaLink's HTTP interface, polled through libsoup on GLib's loop: the
// status every 5 s while a job is under way, every 60 s while idle, and the
// job when one starts or ends. HTTP Digest authentication only (the
// printer's `username`, the password as secret): a host that offers Basic
// alone is refused before the password is sent.
std::unique_ptr<PrinterLink> make_prusalink_link(AppContext& app, const StoredPrinter& printer, EventLine say);

// Asks once, on a loop of its own, with `secret` (else the stored one) and
// answers what it found within ten seconds; stores nothing.
LinkState probe_prusalink_printer(AppContext& app, const StoredPrinter& printer, std::optional<std::string> secret);

}  // namespace trolvin::links
