#pragma once

#include <cstdint>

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
    // The database's change counter when the numbers were read: the page keeps
    // what it loaded while this stays the same.
    std::uint32_t change_counter = 0;
};

Result<InventorySummary> get_inventory_summary(const AppContext& app);

// Only the change counter, for a page that wants to know whether what it
// holds is still current.
Result<std::uint32_t> get_change_counter(const AppContext& app);

}  // namespace trolvin
