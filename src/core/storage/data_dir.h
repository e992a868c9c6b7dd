#pragma once

#include <SQLiteCpp/Database.h>

#include <array>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/support/app_context.h"

namespace trolvin {

inline constexpr std::string_view kAppIdentifier = "Trolvin";
inline constexpr std::string_view kDbFileName = "trolvin.db";
inline constexpr int kBusyTimeoutMs = 5000;

// The database's companions share its name with the extension "db" replaced,
// e.g. trolvin.db -> trolvin.db-wal. The same rule names backup companions.
std::filesystem::path companion_path(const std::filesystem::path& db_file,
                                     std::string_view extension);

// The files SQLite keeps beside a database in WAL mode: the extension that
// replaces "db", and the name diagnostic lines give the file.
struct DatabaseCompanion {
    const char* extension;
    std::string_view label;
};
inline constexpr std::array<DatabaseCompanion, 2> kDatabaseCompanions = {{{"db-wal", "WAL"}, {"db-shm", "SHM"}}};

// Whether anything is there; a failing look-up counts as nothing.
bool path_exists(const std::filesystem::path& path);

std::expected<std::filesystem::path, std::string> get_data_dir(const AppContext& app);
std::expected<std::filesystem::path, std::string> get_db_path(const AppContext& app);

// The web view's profile folder, <data dir>/WebView2, created (with the data
// directory) when nothing is there. A failure to create it is not reported:
// the web view then falls back on its default place.
inline constexpr std::string_view kWebViewFolderName = "WebView2";
std::expected<std::filesystem::path, std::string> prepare_webview_data_dir(const AppContext& app);

// Copies a database left in the roaming folder by earlier versions into the
// data directory, as long as the local file plainly holds nothing of the
// user's; a local file that gives way is renamed aside, never deleted. Nothing
// happens when both folders are one.
std::expected<void, std::string> migrate_roaming_to_local(const AppContext& app);

// A read-write connection on any database file: created when missing, busy
// timeout, foreign keys enforced.
std::expected<SQLite::Database, std::string> open_work_connection(const std::filesystem::path& file);

// Relocation check, path, then a work connection on the database file.
std::expected<SQLite::Database, std::string> connect_db(const AppContext& app);

// Read-only; never creates or changes the file.
std::expected<SQLite::Database, std::string> open_for_inspection(const std::filesystem::path& file);

}  // namespace trolvin
