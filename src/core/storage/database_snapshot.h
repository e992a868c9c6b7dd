#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace trolvin {

struct SnapshotError {
    std::string message;           // SQLite's or the system's
    bool source_is_no_database;    // SQLite's own answer: the source holds no database at all
};

// Writes a consistent copy of the database `source` to `target` through
// SQLite's online backup: every page as of one moment, including what only a
// write-ahead log holds, while other programs go on writing. The copy is one
// self-contained file (no companions), checked with quick_check and synced to
// disk before this returns. `target` must not exist yet, or be empty. On
// failure it is removed, unless the source is no database: then it was not
// touched.
std::expected<void, SnapshotError> write_database_snapshot(const std::filesystem::path& source,
                                                           const std::filesystem::path& target);

}  // namespace trolvin
