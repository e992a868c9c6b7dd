#pragma once

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/json_strict.h"
#include "core/support/app_context.h"
#include "core/support/result.h"

namespace trolvin {

// What a printer says is loaded in one slot.
struct ReportedTray {
    std::uint32_t slot = 0;
    std::string material;          // the family the printer names ("PLA")
    std::string color;             // "#RRGGBB"
    std::optional<std::uint32_t> remain_percent;
    std::optional<std::string> tag;  // the spool's RFID identity
    std::string product;           // the printer's product name ("PLA Basic"), may be empty

    bool operator==(const ReportedTray&) const = default;
};

// The job a printer runs, as the page shows it.
struct LiveJob {
    std::string name;
    double progress = 0;  // 0–100
    std::optional<std::uint32_t> remaining_s;
    std::string status;  // "running", "paused", "preparing"

    bool operator==(const LiveJob&) const = default;
};

namespace link_status {
inline constexpr char kConnected[] = "connected";
inline constexpr char kConnecting[] = "connecting";
inline constexpr char kError[] = "error";
inline constexpr char kOff[] = "off";
}  // namespace link_status

struct LinkState {
    std::string link = link_status::kOff;
    std::optional<std::string> message;  // a German sentence
    std::optional<LiveJob> job;
    std::vector<ReportedTray> trays;
};

// Stores the state a running link sees, so that any process answers it. A
// tray whose tag belongs to a spool puts that spool into the tray's slot.
// `since` moves only when the link or its message changes.
Result<void> store_link_state(const AppContext& app, std::uint64_t printer_id, const LinkState& state);

// The stored state as answered: {link, message, since, job}; "off" when no
// link ever stored one.
OrderedJson state_answer(SQLite::Database& db, std::int64_t printer_id);
// The trays last reported.
std::vector<ReportedTray> reported_trays(SQLite::Database& db, std::int64_t printer_id);

OrderedJson reported_answer(const ReportedTray& tray);

}  // namespace trolvin
