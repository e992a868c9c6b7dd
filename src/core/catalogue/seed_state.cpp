/*
 * Reads and writes two text markers in `seed_state`, one row per key. Both functions pick a fixed
 * statement by the enum and turn a database exception into a plain result, so a caller learns that
 * the call did not work but not why.
 */
#include "core/catalogue/seed_state.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

namespace trolvin {

namespace {

constexpr char kReadSeedBundleHash[] = "SELECT value FROM seed_state WHERE key = 'seed_bundle_hash'";
constexpr char kReadFtsIndexHash[] = "SELECT value FROM seed_state WHERE key = 'fts_index_hash'";
constexpr char kWriteSeedBundleHash[] =
    "INSERT OR REPLACE INTO seed_state (key, value, updated_at) VALUES ('seed_bundle_hash', ?1, CURRENT_TIMESTAMP)";
constexpr char kWriteFtsIndexHash[] =
    "INSERT OR REPLACE INTO seed_state (key, value, updated_at) VALUES ('fts_index_hash', ?1, CURRENT_TIMESTAMP)";

}  // namespace

std::optional<std::string> read_seed_state(SQLite::Database& db, SeedStateKey key) {
    try {
        SQLite::Statement query(db, key == SeedStateKey::seed_bundle_hash ? kReadSeedBundleHash : kReadFtsIndexHash);
        if (!query.executeStep()) return std::nullopt;
        const SQLite::Column value = query.getColumn(0);
        // A value stored as a number, blob or NULL counts as absent, just like a missing row.
        if (!value.isText()) return std::nullopt;
        return value.getString();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool write_seed_state(SQLite::Database& db, SeedStateKey key, std::string_view value) {
    try {
        SQLite::Statement write(db,
                                key == SeedStateKey::seed_bundle_hash ? kWriteSeedBundleHash : kWriteFtsIndexHash);
        // SQLiteCpp copies a bound std::string, so the temporary may end before exec() runs.
        write.bind(1, std::string(value));
        write.exec();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace trolvin
