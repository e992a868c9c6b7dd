#pragma once

#include <SQLiteCpp/Database.h>

#include <expected>
#include <string>

namespace trolvin {

// Turns the rows of the legacy `filament_templates` into products and variants.
std::expected<void, std::string> convert_legacy_templates(SQLite::Database& db);

// Gives products and variants of an older catalogue layout their seed keys.
std::expected<void, std::string> fill_seed_keys(SQLite::Database& db);

}  // namespace trolvin
