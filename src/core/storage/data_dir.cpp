#include "core/storage/data_dir.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <ctime>
#include <system_error>

#include "core/storage/database_snapshot.h"
#include "core/support/diagnostics.h"
#include "core/support/time_stamp.h"

namespace fs = std::filesystem;

namespace trolvin {

namespace {

constexpr char kCountUserTablesSql[] =
    "SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'";

// <local>/Trolvin, whether or not it exists yet.
std::expected<fs::path, std::string> data_dir_location(const AppContext& app) {
    auto local = app.local_app_data_dir();
    if (!local) return std::unexpected(fmt::format("Konnte LocalAppData Verzeichnis nicht finden: {}", local.error()));
    return *local / kAppIdentifier;
}

bool has_content(const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    return !ec && size > 0;
}

// Whether a database file plainly holds nothing of the user's: 0 bytes,
// SQLite's own answer that it is no database, or opened, read and found
// without user tables. A journal or write-ahead log with content beside it,
// and every other answer (busy, locked, read-only, an I/O error, anything
// unexpected), count as holding the user's data.
bool holds_nothing(const fs::path& db_file) {
    if (has_content(companion_path(db_file, "db-journal")) || has_content(companion_path(db_file, "db-wal"))) {
        return false;
    }
    std::error_code ec;
    const auto size = fs::file_size(db_file, ec);
    if (ec) return false;
    if (size == 0) return true;

    auto inspection = open_for_inspection(db_file);
    if (!inspection) return false;
    try {
        SQLite::Statement query(*inspection, kCountUserTablesSql);
        return query.executeStep() && query.getColumn(0).getInt64() == 0;
    } catch (const SQLite::Exception& e) {
        return (e.getErrorCode() & 0xff) == SQLITE_NOTADB;
    } catch (const std::exception&) {
        return false;
    }
}

// Both names lead to the same file or folder: the roaming folder is the local
// one, or a link to it.
bool same_file(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

bool entry_exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// `base`, or with "-2", "-3", ... appended while that name is taken.
fs::path unused_name(const std::string& base) {
    fs::path candidate = base;
    for (int n = 2; entry_exists(candidate); ++n) candidate = base + "-" + std::to_string(n);
    return candidate;
}

// A local file that gives way is never deleted: it and its companions are kept
// under a name with the time stamp, which standard error tells.
std::expected<void, std::string> keep_aside(const fs::path& local) {
    const std::string stamp = local_time_stamp(std::time(nullptr));
    for (const fs::path& file : {local, companion_path(local, "db-journal"), companion_path(local, "db-wal"),
                                 companion_path(local, "db-shm")}) {
        if (!entry_exists(file)) continue;
        const fs::path kept = unused_name(file.string() + ".replaced-" + stamp);
        std::error_code ec;
        fs::rename(file, kept, ec);
        if (ec) {
            return std::unexpected(fmt::format("Konnte bisherige lokale Datei nicht umbenennen: {}", ec.message()));
        }
        warn_line(fmt::format("⚠️ Bisherige lokale Datei aufbewahrt als: {}", kept.string()));
    }
    return {};
}

// The roaming database is copied into the data directory under a name of its
// own and then linked into place: the local name never shows a half-written
// file, and a program that relocated at the same moment is never overwritten.
std::expected<void, std::string> place_roaming_copy(const fs::path& roaming, const fs::path& local) {
    std::error_code ec;
    fs::create_directories(local.parent_path(), ec);
    if (ec) return std::unexpected(fmt::format("Konnte Local DB-Verzeichnis nicht erstellen: {}", ec.message()));

    const fs::path incoming = unused_name(local.string() + ".incoming-" + local_time_stamp(std::time(nullptr)));
    if (auto copied = write_database_snapshot(roaming, incoming); !copied) {
        return std::unexpected(fmt::format("Roaming→Local Copy (DB) fehlgeschlagen: {}", copied.error().message));
    }
    fs::create_hard_link(incoming, local, ec);
    if (ec && ec != std::errc::file_exists && !entry_exists(local)) {
        ec.clear();  // a file system without hard links
        fs::rename(incoming, local, ec);
    }
    std::error_code ignored;
    fs::remove(incoming, ignored);
    if (ec && ec != std::errc::file_exists) {
        return std::unexpected(fmt::format("Roaming→Local Copy (DB) fehlgeschlagen: {}", ec.message()));
    }
    return {};
}

}  // namespace

bool path_exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

fs::path companion_path(const fs::path& db_file, std::string_view extension) {
    fs::path result = db_file;
    result.replace_extension(fs::path(std::string(extension)));
    return result;
}

std::expected<fs::path, std::string> get_data_dir(const AppContext& app) {
    auto located = data_dir_location(app);
    if (!located) return located;
    const fs::path& dir = *located;
    if (!path_exists(dir)) {
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec) return std::unexpected(fmt::format("Konnte AppData Verzeichnis nicht erstellen: {}", ec.message()));
    }
    return dir;
}

std::expected<fs::path, std::string> prepare_webview_data_dir(const AppContext& app) {
    auto located = data_dir_location(app);
    if (!located) return located;
    const fs::path folder = *located / kWebViewFolderName;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(folder, ec))) {
        fs::create_directories(folder, ec);  // the web view falls back on its own when this fails
    }
    return folder;
}

std::expected<fs::path, std::string> get_db_path(const AppContext& app) {
    auto dir = get_data_dir(app);
    if (!dir) return std::unexpected(dir.error());
    return *dir / kDbFileName;
}

std::expected<void, std::string> migrate_roaming_to_local(const AppContext& app) {
    auto local = get_db_path(app);
    if (!local) return std::unexpected(local.error());

    auto roaming_base = app.roaming_app_data_dir();
    if (!roaming_base) {
        return std::unexpected(fmt::format("Konnte RoamingAppData Verzeichnis nicht finden: {}", roaming_base.error()));
    }
    const fs::path roaming_dir = *roaming_base / kAppIdentifier;
    if (!path_exists(roaming_dir)) {
        std::error_code ignored;
        fs::create_directories(roaming_dir, ignored);
    }
    const fs::path roaming = roaming_dir / kDbFileName;

    if (same_file(roaming_dir, local->parent_path()) || same_file(roaming, *local)) return {};

    // Without a roaming file, the common case, a look at the name decides:
    // the local file is not opened for it.
    if (!path_exists(roaming)) return {};
    const bool local_present = entry_exists(*local);
    if (local_present && !holds_nothing(*local)) return {};
    if (holds_nothing(roaming)) return {};

    print_line(fmt::format("🔄 Roaming → Local DB Migration: {} → {}", roaming.string(), local->string()));
    if (local_present) {
        if (auto kept = keep_aside(*local); !kept) return kept;
    }
    if (auto placed = place_roaming_copy(roaming, *local); !placed) return placed;
    print_line("✅ Roaming DB nach Local kopiert.");
    return {};
}

std::expected<SQLite::Database, std::string> open_work_connection(const fs::path& file) {
    try {
        SQLite::Database db(file.string(),
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                            kBusyTimeoutMs);
        // Enforced through the connection's configuration rather than a PRAGMA.
        int enabled = 0;
        const int rc = sqlite3_db_config(db.getHandle(), SQLITE_DBCONFIG_ENABLE_FKEY, 1, &enabled);
        if (rc != SQLITE_OK || enabled != 1) return std::unexpected(std::string(sqlite3_errstr(rc)));
        return db;
    } catch (const SQLite::Exception& e) {
        return std::unexpected(std::string(e.what()));
    }
}

std::expected<SQLite::Database, std::string> connect_db(const AppContext& app) {
    if (auto moved = migrate_roaming_to_local(app); !moved) return std::unexpected(moved.error());
    auto path = get_db_path(app);
    if (!path) return std::unexpected(path.error());
    return open_work_connection(*path);
}

std::expected<SQLite::Database, std::string> open_for_inspection(const fs::path& file) {
    try {
        return SQLite::Database(file.string(), SQLITE_OPEN_READONLY, kBusyTimeoutMs);
    } catch (const SQLite::Exception& e) {
        return std::unexpected(std::string(e.what()));
    }
}

}  // namespace trolvin
