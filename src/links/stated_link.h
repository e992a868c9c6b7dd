#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/printers/printer_state.h"
#include "core/printers/printer_store.h"
#include "core/support/app_context.h"
#include "links/printer_link.h"

namespace trolvin::links {

// What every kind of link keeps of its printer: the state it shows, said in
// one line when its link or message changes and stored for any process to
// answer. A probe's state is only kept, never stored.
class StatedLink : public PrinterLink {
public:
    const LinkState& state() const { return state_; }

protected:
    StatedLink(AppContext& app, StoredPrinter printer, EventLine say, bool probe)
        : app_(app), printer_(std::move(printer)), say_(std::move(say)), probe_(probe) {}

    void line(std::string_view text) const;
    void set_link(const char* link, std::optional<std::string> message);
    void store_state() const;
    // A link that ends leaves "off" behind, not the loss its last connection reported.
    void leave_off();

    AppContext& app_;
    StoredPrinter printer_;
    EventLine say_;
    const bool probe_;
    LinkState state_;
};

}  // namespace trolvin::links
