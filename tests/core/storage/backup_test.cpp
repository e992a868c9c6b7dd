/*
 * Checks how a backup is named, copied and pruned, and what the caller is told when that fails.
 * Most tests pass a fixed local time to create_backup, so the file name is known in advance and
 * can be compared exactly. A successful backup copies the database into the backups folder first
 * and then deletes the oldest ones beyond five, while a failed copy must stop before any deletion.
 * Plain text stands in for the database where just the bytes matter, and a real SQLite file is
 * used where the write-ahead log does.
 */
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <set>

#include "core/storage/backup.h"
#include "core/storage/data_dir.h"
#include "testing/test_support.h"

namespace fs = std::filesystem;
using trolvin::testing::capture_output;
using trolvin::testing::read_file;
using trolvin::testing::TestAppContext;
using trolvin::testing::write_file;

namespace {

// Takes the calendar values as people write them and shifts them to what std::tm expects: 2025
// becomes 125 and March becomes 2. The result is read as local time, so the expected names hold in
// whatever time zone the tests run.
std::time_t local_time(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// The set makes comparisons independent of the order in which the directory is read. A missing
// folder throws here, so call this after the folder exists.
std::set<std::string> folder_names(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

// These bytes are no SQLite database, so tests using them also rely on create_backup copying such
// a file unchanged.
void make_database(const TestAppContext& app) { write_file(app.db_path(), "database bytes"); }

}  // namespace

TEST(Backup, IsNamedByLocalTimeAndCopiesTheFile) {
    TestAppContext app;
    make_database(app);
    std::expected<std::string, std::string> name;
    auto out = capture_output([&] { name = trolvin::create_backup(app, "manuell", local_time(2025, 3, 7, 14, 15, 2)); });
    ASSERT_TRUE(name) << name.error();
    EXPECT_EQ(*name, "trolvin_2025-03-07_141502.db");
    // The reason passed in appears in the progress text but not in the file name.
    EXPECT_EQ(out.out, "💾 Erstelle Backup (Grund: manuell)...\n✅ Backup erstellt: trolvin_2025-03-07_141502.db\n");
    EXPECT_EQ(out.err, "");
    EXPECT_EQ(read_file(app.data_dir() / "backups" / *name), "database bytes");
}

TEST(Backup, AWalDatabaseIsCopiedWholeIntoOneSelfContainedFile) {
    TestAppContext app;
    // The row exists in the -wal file alone, so a plain copy of the main file would lose it
    // without an error.
    trolvin::testing::write_wal_only_database(app.db_path(),
                                              "CREATE TABLE spools(name TEXT); INSERT INTO spools VALUES ('nur im Log');");
    auto out = capture_output([&] { ASSERT_TRUE(trolvin::create_backup(app, "auto-migration", local_time(2025, 1, 2, 3, 4, 5))); });
    EXPECT_EQ(out.out, "💾 Erstelle Backup (Grund: auto-migration)...\n✅ Backup erstellt: trolvin_2025-01-02_030405.db\n");
    const fs::path dir = app.data_dir() / "backups";
    EXPECT_EQ(folder_names(dir), std::set<std::string>{"trolvin_2025-01-02_030405.db"}) << "no companions needed";
    // Bytes 18 and 19 of the header: 1 for a rollback journal, 2 for WAL (which would grow companions).
    EXPECT_EQ(read_file(dir / "trolvin_2025-01-02_030405.db").substr(18, 2), std::string("\x01\x01"));
    // Reading through a read-only connection shows that the single file is complete: the row has
    // to come from it, as there is no log beside it.
    SQLite::Database copy((dir / "trolvin_2025-01-02_030405.db").string(), SQLite::OPEN_READONLY);
    EXPECT_EQ(copy.execAndGet("SELECT name FROM spools").getString(), "nur im Log");
    EXPECT_EQ(folder_names(dir), std::set<std::string>{"trolvin_2025-01-02_030405.db"}) << "opening it made none";
}

TEST(Backup, WithoutDatabaseFailsAndCreatesNoFolder) {
    TestAppContext app;
    std::expected<std::string, std::string> result;
    capture_output([&] { result = trolvin::create_manual_backup(app); });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Datenbank existiert nicht, kein Backup möglich");
    // The database is looked for before the folder is made, so a refused backup leaves no trace.
    EXPECT_FALSE(fs::exists(app.data_dir() / "backups"));
}

TEST(Backup, AFailedCopyIsReportedAndPrunesNothing) {
    TestAppContext app;
    make_database(app);
    const fs::path dir = app.data_dir() / "backups";
    // Six old files are already one more than is kept, so pruning by mistake would show in the
    // count below.
    for (int second = 0; second < 6; ++second) write_file(dir / ("trolvin_2020-01-01_00000" + std::to_string(second) + ".db"), "old");
    // A folder where the new backup should go cannot be replaced by a file copy.
    fs::create_directories(dir / "trolvin_2025-03-07_141502.db");
    std::expected<std::string, std::string> result;
    capture_output([&] { result = trolvin::create_backup(app, "manuell", local_time(2025, 3, 7, 14, 15, 2)); });
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().starts_with("Backup fehlgeschlagen: ")) << result.error();
    // Six old files and the blocking folder make 7.
    EXPECT_EQ(folder_names(dir).size(), 7u) << "nothing pruned after a failed copy";
    EXPECT_EQ(read_file(app.db_path()), "database bytes");
}

TEST(Backup, SameSecondReplacesTheEarlierCopy) {
    TestAppContext app;
    make_database(app);
    // Names are exact to the second, so using one time twice gives the same name twice. The later
    // copy wins, and no second file or error arises.
    const std::time_t now = local_time(2025, 3, 7, 14, 15, 2);
    capture_output([&] { ASSERT_TRUE(trolvin::create_backup(app, "manuell", now)); });
    write_file(app.db_path(), "newer bytes");
    capture_output([&] { ASSERT_TRUE(trolvin::create_backup(app, "manuell", now)); });
    const fs::path dir = app.data_dir() / "backups";
    EXPECT_EQ(folder_names(dir), std::set<std::string>{"trolvin_2025-03-07_141502.db"});
    EXPECT_EQ(read_file(dir / "trolvin_2025-03-07_141502.db"), "newer bytes");
}

TEST(BackupPruning, KeepsTheFiveNewestAndLeavesOtherFilesAlone) {
    // The number of older dated backups placed in the folder, and how many of them must go.
    struct Case {
        int existing;
        int deleted;
    };
    for (const Case c : {Case{3, 0}, Case{4, 1}, Case{6, 3}}) {
        SCOPED_TRACE(c.existing);
        TestAppContext app;
        make_database(app);
        const fs::path dir = app.data_dir() / "backups";
        std::vector<std::string> old;
        for (int day = 1; day <= c.existing; ++day) {
            // The leading zero is fixed, so this works for days 1 to 9. Names with dates in this
            // form sort by age.
            old.push_back("trolvin_2024-01-0" + std::to_string(day) + "_120000.db");
            write_file(dir / old.back(), "old");
            // A log file beside an old backup belongs to it and has to be deleted along with it.
            write_file(dir / (old.back() + "-wal"), "old wal");
        }
        // Three of these must not count as backups: a foreign name, a prefix in capitals and a
        // name that does not end in .db. The last one bears the date 1999, so it would be the
        // first to go if it counted.
        for (const char* keep : {"notes.txt", "TROLVIN_2000-01-01_000000.db", "trolvin_copy.db",
                                 "trolvin_1999-01-01_000000.db-wal"}) {
            write_file(dir / keep, "keep");
        }

        auto out = capture_output([&] { ASSERT_TRUE(trolvin::create_backup(app, "manuell", local_time(2025, 6, 1, 8, 0, 0))); });

        const auto names = folder_names(dir);
        // trolvin_copy.db counts as a backup and sorts after every time stamp.
        const int deleted = c.existing + 2 > 5 ? c.existing + 2 - 5 : 0;
        // The number is worked out from the rule and compared with the one written in the case.
        // With 4 existing, trolvin_copy.db and the new backup make 6, so 1 goes; with 6 existing
        // there are 8, so 3 go.
        ASSERT_EQ(deleted, c.deleted);
        for (int i = 0; i < c.existing; ++i) {
            // The vector runs from the oldest day to the newest, so the first entries are the
            // deleted ones.
            const bool gone = i < deleted;
            EXPECT_EQ(names.count(old[i]), gone ? 0u : 1u) << old[i];
            EXPECT_EQ(names.count(old[i] + "-wal"), gone ? 0u : 1u) << old[i];
            if (gone) {
                EXPECT_NE(out.out.find("🗑️ Altes Backup gelöscht: " + old[i] + "\n"), std::string::npos);
            }
        }
        for (const char* keep : {"notes.txt", "TROLVIN_2000-01-01_000000.db", "trolvin_copy.db",
                                 "trolvin_1999-01-01_000000.db-wal", "trolvin_2025-06-01_080000.db"}) {
            EXPECT_EQ(names.count(keep), 1u) << keep;
        }
    }
}

TEST(BackupPruning, AnUnlistableFolderIsAnError) {
    TestAppContext app;
    // Called directly on a missing folder, the pruning returns an error value and does not let the
    // file system exception out.
    auto result = trolvin::cleanup_old_backups(app.data_dir() / "no-such-folder");
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().starts_with("Konnte Backup-Verzeichnis nicht lesen: ")) << result.error();
}

TEST(BackupDirPath, AnswersThePathAndLeavesTheFolder) {
    TestAppContext app;
    auto path = trolvin::get_backup_dir_path(app);
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, (app.data_dir() / "backups").string());
    // Asking for the path creates the folder even when no backup has been taken yet.
    EXPECT_TRUE(fs::is_directory(app.data_dir() / "backups"));
    EXPECT_TRUE(fs::is_empty(app.data_dir() / "backups"));

    TestAppContext no_local;
    // Makes the lookup of the local folder fail in this app, and its text has to appear at the end
    // of the message.
    no_local.local_error = "kaputt";
    EXPECT_EQ(trolvin::get_backup_dir_path(no_local).error(), "Konnte LocalAppData Verzeichnis nicht finden: kaputt");
}
