#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/printers/printer_state.h"
#include "core/printers/printer_store.h"
#include "core/support/result.h"
#include "core/usage/print_record.h"

#include "links/printer_link.h"

namespace trolvin::links {

// What one link shows and says: its state, stored at each change for any
// process to answer (a probe's never), and one event line per event, each
// naming the printer.
class LinkReport {
public:
    LinkReport(AppContext& app, const StoredPrinter& printer, EventLine say, bool probe);

    const LinkState& state() const { return state_; }
    void line(std::string_view text) const;

    // Said and stored when the link or its message changed.
    void set_link(const char* link, std::optional<std::string> message);
    // Stored when the job or the trays changed.
    void set_job(std::optional<LiveJob> job, std::vector<ReportedTray> trays);
    void set_job(std::optional<LiveJob> job);

    // What recording a job's end came to: its print, nothing (recorded
    // already, never seen running) or why it failed.
    void recorded(const Result<std::optional<Print>>& print) const;

    // A link that ends leaves "off" behind, not the loss its end caused.
    void end();

private:
    void store() const;

    AppContext& app_;
    std::uint64_t printer_id_;
    std::string printer_name_;
    EventLine say_;
    bool probe_;
    LinkState state_;
};

}  // namespace trolvin::links
