#include "core/inventory/inventory_summary.h"

#include <SQLiteCpp/Statement.h>

#include "core/storage/change_token.h"
#include "core/storage/data_dir.h"

namespace trolvin {

namespace {

// A weight the page cannot read as a number (the answer sends a non-finite
// one as null) does not count as nearly empty: hence the bounds. They also
// leave out text and blobs, which SQLite orders after every number, so the
// type need not be asked of each row (a third of the scan at 100,000 spools).
// The third number is what stands on the shelf besides the records: the full
// spools and refills in stock, the restock list's count.
constexpr char kSummarySql[] =
    "SELECT count(*), count(CASE WHEN weight_remaining < ?1 AND weight_remaining > -9e999 THEN 1 END), "
    "coalesce(sum(coalesce(in_stock_spools, 0) + coalesce(in_stock_refills, 0)), 0) "
    "FROM spools";

}  // namespace

Result<InventorySummary> get_inventory_summary(const AppContext& app) {
    auto path = get_db_path(app);
    if (!path) return std::unexpected(path.error());
    InventorySummary summary;
    // Read before the rows: a change in between makes the page load once more,
    // never keep a stale list.
    auto token = read_change_token(*path);
    if (!token) return std::unexpected(token.error());
    summary.change_token = std::move(*token);

    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    try {
        SQLite::Statement query(*db, kSummarySql);
        query.bind(1, kNearlyEmptyGrams);
        if (query.executeStep()) {
            summary.spools = query.getColumn(0).getInt64();
            summary.nearly_empty = query.getColumn(1).getInt64();
            summary.on_shelf = query.getColumn(2).getInt64();
        }
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
    return summary;
}

Result<std::string> get_change_token(const AppContext& app) {
    auto path = get_db_path(app);
    if (!path) return std::unexpected(path.error());
    return read_change_token(*path);
}

}  // namespace trolvin
