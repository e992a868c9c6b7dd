#pragma once

#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>
#include <string_view>

namespace trolvin {

// The two markers the catalogue keeps in `seed_state`.
enum class SeedStateKey { seed_bundle_hash, fts_index_hash };

// The stored value; a missing row or a read error gives none.
std::optional<std::string> read_seed_state(SQLite::Database& db, SeedStateKey key);

// Stores the value with the current time; answers whether the write succeeded.
bool write_seed_state(SQLite::Database& db, SeedStateKey key, std::string_view value);

}  // namespace trolvin
