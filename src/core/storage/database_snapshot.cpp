#include "core/storage/database_snapshot.h"

#include <SQLiteCpp/Database.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <memory>
#include <system_error>

#include "core/storage/data_dir.h"
#include "platform/file_sync.h"

namespace fs = std::filesystem;

namespace trolvin {

namespace {

struct BackupFinisher {
    void operator()(sqlite3_backup* backup) const { sqlite3_backup_finish(backup); }
};

// The system's reason where there is one (a full disk, a file size limit): the
// part of the message a user can act on. SQLite answers a full disk with a code
// of its own and keeps no system error for it.
std::string failure_text(sqlite3* db, int code) {
    if ((code & 0xff) == SQLITE_FULL) return std::make_error_code(std::errc::no_space_on_device).message();
    if (const int system = sqlite3_system_errno(db); system != 0) {
        return std::error_code(system, std::generic_category()).message();
    }
    return sqlite3_errstr(code);
}

std::expected<void, SnapshotError> fail(std::string message, bool source_is_no_database = false) {
    return std::unexpected(SnapshotError{std::move(message), source_is_no_database});
}

std::expected<void, SnapshotError> copy_pages(const fs::path& source, const fs::path& target) {
    try {
        // Read-write, so that a journal a killed writer left behind is rolled back
        // before the pages are read; never created.
        SQLite::Database from(source.string(), SQLite::OPEN_READWRITE, kBusyTimeoutMs);
        // A read transaction, begun with a read so that the lock waits the busy
        // timeout: the backup below then copies one moment of the database.
        from.exec("BEGIN");
        try {
            from.execAndGet("SELECT COUNT(*) FROM sqlite_master");
        } catch (const SQLite::Exception& e) {
            return fail(e.what(), (e.getErrorCode() & 0xff) == SQLITE_NOTADB);
        }

        SQLite::Database to(target.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // The copy is thrown away on any failure, and synced once at the end.
        to.exec("PRAGMA journal_mode = OFF");
        to.exec("PRAGMA synchronous = OFF");
        std::unique_ptr<sqlite3_backup, BackupFinisher> backup(
            sqlite3_backup_init(to.getHandle(), "main", from.getHandle(), "main"));
        if (!backup) return fail(sqlite3_errmsg(to.getHandle()));
        const int stepped = sqlite3_backup_step(backup.get(), -1);
        // Finishing hands the step's error to the connection, with the system's error beside it.
        const int finished = sqlite3_backup_finish(backup.release());
        if (stepped != SQLITE_DONE) return fail(failure_text(to.getHandle(), stepped));
        if (finished != SQLITE_OK) return fail(failure_text(to.getHandle(), finished));
        from.exec("COMMIT");
        // A copy of a database in WAL mode would be one as well, and grow
        // companions when opened; as a plain file it stands on its own.
        to.exec("PRAGMA journal_mode = DELETE");
        return {};
    } catch (const SQLite::Exception& e) {
        return fail(e.what());
    }
}

std::expected<void, SnapshotError> check_copy(const fs::path& target) {
    try {
        SQLite::Database copy(target.string(), SQLite::OPEN_READONLY);
        const std::string answer = copy.execAndGet("PRAGMA quick_check").getString();
        if (answer != "ok") return fail(fmt::format("quick_check: {}", answer));
        return {};
    } catch (const SQLite::Exception& e) {
        return fail(e.what());
    }
}

}  // namespace

std::expected<void, SnapshotError> write_database_snapshot(const fs::path& source, const fs::path& target,
                                                           SnapshotCheck check) {
    auto written = copy_pages(source, target);
    if (written && check == SnapshotCheck::read_back) written = check_copy(target);
    if (written) {
        if (auto synced = platform::sync_file(target); !synced) written = fail(synced.error().message());
    }
    // A source that is no database failed before anything was written.
    if (!written && !written.error().source_is_no_database) {
        std::error_code ignored;
        fs::remove(target, ignored);
    }
    return written;
}

}  // namespace trolvin
