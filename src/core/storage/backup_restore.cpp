#include "core/storage/backup_restore.h"

#include <SQLiteCpp/Database.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "core/storage/backup.h"
#include "core/storage/data_dir.h"
#include "core/storage/init_database.h"
#include "core/storage/sqlite_helpers.h"

namespace fs = std::filesystem;

namespace trolvin {

namespace {

constexpr char kCountSpoolsSql[] = "SELECT count(*) FROM spools";
constexpr std::string_view kRestoreReason = "vor Wiederherstellung";
constexpr int kCopyCacheKiB = 64 * 1024;

// The tables without which a file is no inventory of ours.
constexpr std::string_view kRequiredTables[] = {"spools"};

// Serves a refused name, a missing file and an entry that is no regular file alike, so the caller
// gets one answer for all three.
std::string no_such_backup(std::string_view file) {
    return fmt::format("Keine Sicherung „{}“ im Backup-Ordner", file);
}

std::string damaged_backup(std::string_view file) {
    return fmt::format("Die Sicherung „{}“ ist beschädigt und kann nicht wiederhergestellt werden", file);
}

// Whether the open database passes quick_check and holds the inventory's tables.
bool is_sound(SQLite::Database& db) {
    try {
        // quick_check answers a single row "ok" or rows of problems, so the first row decides. A
        // file that is no database may open without complaint and throws only here, at the first
        // read.
        if (db.execAndGet("PRAGMA quick_check").getString() != "ok") return false;
        return std::all_of(std::begin(kRequiredTables), std::end(kRequiredTables),
                           [&](std::string_view table) { return table_exists(db, table); });
    } catch (const std::exception&) {
        return false;
    }
}

// Leaves the listing's defaults, not sound and no count, whenever a step fails. The flag is set
// last, so a sound entry has its spool count.
void inspect(const fs::path& file, BackupListing& listing) {
    auto db = open_for_inspection(file);
    if (!db || !is_sound(*db)) return;
    try {
        listing.spools = db->execAndGet(kCountSpoolsSql).getInt64();
        listing.sound = true;
    } catch (const std::exception&) {
        listing.spools.reset();
    }
}

// A name of the backup folder, and nothing else: no folder part, no way up.
bool is_plain_backup_name(std::string_view file) {
    if (file.empty() || file == "." || file == "..") return false;
    // The explicit length 3 makes the NUL one of the characters searched for; without it the view
    // would end before it.
    if (file.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) return false;
    return counts_as_backup(fs::path(file));
}

struct BackupFinisher {
    void operator()(sqlite3_backup* backup) const { sqlite3_backup_finish(backup); }
};

// Copies every page of `source` into the live database as one write
// transaction of the live connection.
Result<void> copy_into_live(SQLite::Database& source, SQLite::Database& live) {
    // The copied pages wait in memory for the commit, up to this much: each
    // time the cache spills, the journal is synced first (about sixty syncs for
    // 50 MB with SQLite's default cache, four with this one).
    live.exec(fmt::format("PRAGMA cache_size = -{}", kCopyCacheKiB));
    std::unique_ptr<sqlite3_backup, BackupFinisher> backup(
        sqlite3_backup_init(live.getHandle(), "main", source.getHandle(), "main"));
    if (!backup) return std::unexpected(std::string(sqlite3_errmsg(live.getHandle())));
    const int stepped = sqlite3_backup_step(backup.get(), -1);
    const int finished = sqlite3_backup_finish(backup.release());
    if ((stepped & 0xff) == SQLITE_BUSY || (stepped & 0xff) == SQLITE_LOCKED) {
        return std::unexpected(
            std::string("Die Datenbank wird gerade von einem anderen Programm benutzt; bitte später noch einmal versuchen"));
    }
    if (stepped != SQLITE_DONE) return std::unexpected(std::string(sqlite3_errstr(stepped)));
    if (finished != SQLITE_OK) return std::unexpected(std::string(sqlite3_errmsg(live.getHandle())));
    return {};
}

}  // namespace

Result<std::vector<BackupListing>> list_backups(const AppContext& app) {
    auto dir = get_backup_dir(app);
    if (!dir) return std::unexpected(dir.error());
    std::vector<fs::path> files;
    std::error_code ec;
    fs::directory_iterator it(*dir, ec);
    if (ec) return std::unexpected(fmt::format("Konnte Backup-Verzeichnis nicht lesen: {}", ec.message()));
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        std::error_code kind;
        if (it->is_regular_file(kind)) files.push_back(it->path());
    }
    files = backups_oldest_first(std::move(files));
    std::vector<BackupListing> backups;
    for (auto file = files.rbegin(); file != files.rend(); ++file) {
        BackupListing listing;
        listing.file = file->filename().string();
        listing.created_at = backup_name_time(listing.file);
        std::error_code size_error;
        const auto size = fs::file_size(*file, size_error);
        listing.size = size_error ? 0 : static_cast<std::uint64_t>(size);
        inspect(*file, listing);
        listing.reason = read_backup_reason(*file);
        backups.push_back(std::move(listing));
    }
    return backups;
}

Result<void> restore_backup(AppContext& app, std::string_view file) {
    if (!is_plain_backup_name(file)) return std::unexpected(no_such_backup(file));
    auto dir = get_backup_dir(app);
    if (!dir) return std::unexpected(dir.error());
    const fs::path source_path = *dir / fs::path(file);
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(source_path, ec))) return std::unexpected(no_such_backup(file));

    auto source = open_for_inspection(source_path);
    if (!source) return std::unexpected(damaged_backup(file));
    try {
        // Held open in a read transaction from here on, so that what is read is
        // one state of the file; the backup taken next keeps it in the folder.
        source->exec("BEGIN");
        if (!is_sound(*source)) return std::unexpected(damaged_backup(file));

        // The replaced state is kept as it is, sound or not: a damaged
        // database is what a restore is most often for.
        if (auto saved = create_backup(app, kRestoreReason, std::time(nullptr), file, SnapshotCheck::as_copied);
            !saved) {
            return std::unexpected(fmt::format("Wiederherstellung abgebrochen, die Sicherung des jetzigen Stands "
                                               "schlug fehl: {}",
                                               saved.error()));
        }
        {
            auto live = connect_db(app);
            if (!live) return std::unexpected(live.error());
            if (auto copied = copy_into_live(*source, *live); !copied) {
                return std::unexpected(fmt::format("Wiederherstellung fehlgeschlagen, die Datenbank ist unverändert: {}",
                                                   copied.error()));
            }
        }
        source->exec("COMMIT");
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
    // A backup of an older layout is brought to the current one, as at start-up.
    if (auto current = init_database(app); !current) {
        return std::unexpected(fmt::format("Wiederhergestellt, aber die Datenbank konnte nicht vorbereitet werden: {}",
                                           current.error()));
    }
    return {};
}

OrderedJson to_answer(const std::vector<BackupListing>& backups) {
    OrderedJson list = OrderedJson::array();
    for (const BackupListing& backup : backups) {
        OrderedJson item = OrderedJson::object();
        item["file"] = backup.file;
        item["created_at"] = backup.created_at ? OrderedJson(*backup.created_at) : OrderedJson(nullptr);
        item["size"] = backup.size;
        item["spools"] = backup.spools ? OrderedJson(*backup.spools) : OrderedJson(nullptr);
        item["sound"] = backup.sound;
        item["reason"] = backup.reason ? OrderedJson(*backup.reason) : OrderedJson(nullptr);
        list.push_back(std::move(item));
    }
    return list;
}

}  // namespace trolvin
