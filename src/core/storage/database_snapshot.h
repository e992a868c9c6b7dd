#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace trolvin {

struct SnapshotError {
    std::string message;           // SQLite's or the system's
    bool source_is_no_database;    // SQLite's own answer: the source holds no database at all
};

// Whether a finished snapshot is read back with quick_check. A copy written by
// SQLite's online backup holds the source's pages as they were; reading it back
// tells only whether the source itself was sound. Where the caller does not
// depend on that (the state a restore replaces, kept whatever it holds), the
// read is left out.
enum class SnapshotCheck { read_back, as_copied };

// Writes a consistent copy of the database `source` to `target` through
// SQLite's online backup: every page as of one moment, including what only a
// write-ahead log holds, while other programs go on writing. The copy is one
// self-contained file (no companions), checked as `check` says and synced to
// disk before this returns. `target` must not exist yet, or be empty. On
// failure it is removed, unless the source is no database: then it was not
// touched.
std::expected<void, SnapshotError> write_database_snapshot(const std::filesystem::path& source,
                                                           const std::filesystem::path& target,
                                                           SnapshotCheck check = SnapshotCheck::read_back);

}  // namespace trolvin
