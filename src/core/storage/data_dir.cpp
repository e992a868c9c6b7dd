#include "core/storage/data_dir.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <system_error>

#include "core/support/diagnostics.h"

namespace fs = std::filesystem;

namespace trolvin {

namespace {

constexpr char kCountUserTablesSql[] =
    "SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'";

// A local database only gets replaced while it holds no user tables.
bool local_db_has_user_tables(const fs::path& local) {
    std::error_code ec;
    const auto size = fs::file_size(local, ec);
    if (!ec && size == 0) return false;

    auto inspection = open_for_inspection(local);
    if (!inspection) return true;  // cannot look inside: leave it alone
    int count = 0;
    try {
        SQLite::Statement query(*inspection, kCountUserTablesSql);
        if (query.executeStep()) count = query.getColumn(0).getInt();
    } catch (const SQLite::Exception& e) {
        // A database another process holds locked is in use, not empty.
        const int primary = e.getErrorCode() & 0xff;
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return true;
        count = 0;  // not a database we can read: treat as empty
    } catch (const std::exception&) {
        count = 0;
    }
    return count != 0;
}

// <local>/Trolvin, whether or not it exists yet.
std::expected<fs::path, std::string> data_dir_location(const AppContext& app) {
    auto local = app.local_app_data_dir();
    if (!local) return std::unexpected(fmt::format("Konnte LocalAppData Verzeichnis nicht finden: {}", local.error()));
    return *local / kAppIdentifier;
}

void checkpoint_wal(const fs::path& db_file) {
    auto db = open_work_connection(db_file);
    if (!db) return;
    try {
        db->exec("PRAGMA wal_checkpoint(FULL)");
    } catch (const std::exception&) {
        // the copy below goes ahead without the checkpoint
    }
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

    if (path_exists(*local) && local_db_has_user_tables(*local)) return {};
    if (!path_exists(roaming)) return {};

    print_line(fmt::format("🔄 Roaming → Local DB Migration: {} → {}", roaming.string(), local->string()));

    if (path_exists(*local)) {
        std::error_code ignored;
        fs::remove(*local, ignored);
        for (const DatabaseCompanion& companion : kDatabaseCompanions) {
            fs::remove(companion_path(*local, companion.extension), ignored);
        }
    }

    checkpoint_wal(roaming);

    std::error_code ec;
    fs::create_directories(local->parent_path(), ec);
    if (ec) return std::unexpected(fmt::format("Konnte Local DB-Verzeichnis nicht erstellen: {}", ec.message()));

    fs::copy_file(roaming, *local, fs::copy_options::overwrite_existing, ec);
    if (ec) return std::unexpected(fmt::format("Roaming→Local Copy (DB) fehlgeschlagen: {}", ec.message()));

    for (const DatabaseCompanion& companion : kDatabaseCompanions) {
        const fs::path from = companion_path(roaming, companion.extension);
        if (path_exists(from)) {
            std::error_code ignored;
            fs::copy_file(from, companion_path(*local, companion.extension), fs::copy_options::overwrite_existing,
                          ignored);
        }
    }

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
