#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/printers/printer_state.h"
#include "core/printers/printer_store.h"
#include "core/support/app_context.h"

namespace trolvin::links {

// One line per event, as the monitor writes it to standard error. Never
// handed a secret.
using EventLine = std::function<void(std::string_view)>;

// The link to one printer on GLib's main loop of the thread that starts it:
// it connects, follows the printer's state and jobs, stores the state for any
// process to answer, records each job that ends, and reconnects after a
// loss. Each kind of printer is one implementation.
class PrinterLink {
public:
    virtual ~PrinterLink() = default;
    virtual void start() = 0;
};

// The link for the printer's kind; null for a kind without one yet.
std::unique_ptr<PrinterLink> make_link(AppContext& app, const StoredPrinter& printer, EventLine say);

// One connection to the printer as given, with `secret` (else the stored
// one), answered within ten seconds; stores nothing.
LinkState probe_printer(AppContext& app, const StoredPrinter& printer, std::optional<std::string> secret);

}  // namespace trolvin::links
