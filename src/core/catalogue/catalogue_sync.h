#pragma once

#include <SQLiteCpp/Database.h>

#include <expected>
#include <span>
#include <string>
#include <vector>

#include "core/catalogue/bundle_hash.h"
#include "core/catalogue/seed_bundle.h"
#include "core/support/app_context.h"

namespace trolvin {

// Start-up step of the catalogue: synchronises the tables when the bundle's
// hash differs from the stored one and refreshes the search index when needed.
// Only a bundle that does not load is returned as an error; every other
// failure is reported (warning dialog, warning lines) and start-up goes on.
std::expected<void, std::string> sync_catalogue(SQLite::Database& db, AppContext& app,
                                                 std::span<const SeedDocument> bundle);
// The same over the compiled-in bundle.
std::expected<void, std::string> sync_catalogue(SQLite::Database& db, AppContext& app);

// Inserts or updates one product per product group and one variant per colour,
// skipping rows whose hash is unchanged and variants the user customised.
// Fails with the database's text of the first failed write.
std::expected<void, std::string> sync_templates(SQLite::Database& db, const std::vector<TemplateData>& records);

}  // namespace trolvin
