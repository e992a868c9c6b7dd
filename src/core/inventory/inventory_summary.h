#pragma once

#include <cstdint>
#include <string>

#include "core/support/app_context.h"
#include "core/support/result.h"

namespace trolvin {

// Below this many grams left a spool counts as nearly empty.
inline constexpr double kNearlyEmptyGrams = 50;

// What the dashboard shows of the inventory, counted where the rows are
// rather than by sending every row to the page.
struct InventorySummary {
    std::int64_t spools = 0;
    std::int64_t nearly_empty = 0;
    // The database's change token when the numbers were read: the page keeps
    // what it loaded while this stays the same.
    std::string change_token;
    // The full spools and refills in stock over all records.
    std::int64_t on_shelf = 0;
};

Result<InventorySummary> get_inventory_summary(const AppContext& app);

// Only the change token, for a page that wants to know whether what it holds
// is still current.
Result<std::string> get_change_token(const AppContext& app);

}  // namespace trolvin
