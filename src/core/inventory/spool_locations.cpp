#include "core/inventory/spool_locations.h"

#include <SQLiteCpp/Statement.h>

#include "core/storage/data_dir.h"

namespace trolvin {

namespace {

// A location another program wrote as a blob is no place to offer.
constexpr char kLocationsSql[] =
    "SELECT DISTINCT location FROM spools WHERE typeof(location) = 'text' AND trim(location) <> '' "
    "ORDER BY location";

}  // namespace

Result<std::vector<std::string>> get_locations(const AppContext& app) {
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    std::vector<std::string> locations;
    try {
        SQLite::Statement query(*db, kLocationsSql);
        while (query.executeStep()) locations.push_back(query.getColumn(0).getString());
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
    return locations;
}

}  // namespace trolvin
