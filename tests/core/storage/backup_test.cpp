/*
 * Checks how backups are named, copied, put in order and pruned. Most tests use plain bytes or
 * small text files as databases and backups, since names and times matter there; one uses a real
 * WAL database to check what the copy contains. create_backup takes the time as an argument, so a
 * test can fix the resulting name, and folder_names then shows what is left in the folder. Order
 * depends on both the time in a name and the file's modification time, so the tests on it set the
 * two separately, in a fixed time zone.
 */
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>
#include <set>
#include <vector>

#include "core/storage/backup.h"
#include "core/storage/data_dir.h"
#include "core/support/time_stamp.h"
#include "testing/scoped_time_zone.h"
#include "testing/test_support.h"

namespace fs = std::filesystem;
using trolvin::testing::capture_output;
using trolvin::testing::read_file;
using trolvin::testing::TestAppContext;
using trolvin::testing::write_file;

namespace {

// Turns a local calendar time into a time_t, letting mktime decide on summer time. Backup names
// are written in local time as well, so 14:15:02 here gives a name with 141502 whatever zone the
// machine is set to.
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

// The file clock may count from another starting point than the system clock, so the time has to
// be converted and not just cast.
void set_modified(const fs::path& file, std::time_t when) {
    fs::last_write_time(file, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(when)));
}

// 2026-10-25, the night the clock goes back: 00:30 UTC reads 02:30 (summer
// time), 01:10 UTC reads 02:10 (standard time).
constexpr std::time_t kAutumnNight = 1792886400;  // 2026-10-25T00:00:00Z

// Companions such as "-wal" files are included, so a test comparing the whole set also notices a
// leftover one.
std::set<std::string> folder_names(const fs::path& dir) {
    std::set<std::string> names;
    // Each backup's reason file goes with it; backup_restore_test follows those.
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".reason") names.insert(entry.path().filename().string());
    }
    return names;
}

// These bytes are no SQLite database, yet create_backup accepts them and copies them unchanged,
// which keeps the tests on names and pruning simple.
void make_database(const TestAppContext& app) { write_file(app.db_path(), "database bytes"); }

}  // namespace

TEST(Backup, IsNamedByLocalTimeAndCopiesTheFile) {
    TestAppContext app;
    make_database(app);
    std::expected<std::string, std::string> name;
    auto out = capture_output([&] { name = trolvin::create_backup(app, "manuell", local_time(2025, 3, 7, 14, 15, 2)); });
    ASSERT_TRUE(name) << name.error();
    EXPECT_EQ(*name, "trolvin_2025-03-07_141502.db");
    EXPECT_EQ(out.out, "💾 Erstelle Backup (Grund: manuell)...\n✅ Backup erstellt: trolvin_2025-03-07_141502.db\n");
    EXPECT_EQ(out.err, "");
    EXPECT_EQ(read_file(app.data_dir() / "backups" / *name), "database bytes");
}

TEST(Backup, AWalDatabaseIsCopiedWholeIntoOneSelfContainedFile) {
    TestAppContext app;
    // The table and its row are in the write-ahead log alone. Copying just the main file would
    // give a backup without them, so finding the row in the copy shows that the log was taken
    // along.
    trolvin::testing::write_wal_only_database(app.db_path(),
                                              "CREATE TABLE spools(name TEXT); INSERT INTO spools VALUES ('nur im Log');");
    auto out = capture_output([&] { ASSERT_TRUE(trolvin::create_backup(app, "auto-migration", local_time(2025, 1, 2, 3, 4, 5))); });
    EXPECT_EQ(out.out, "💾 Erstelle Backup (Grund: auto-migration)...\n✅ Backup erstellt: trolvin_2025-01-02_030405.db\n");
    const fs::path dir = app.data_dir() / "backups";
    EXPECT_EQ(folder_names(dir), std::set<std::string>{"trolvin_2025-01-02_030405.db"}) << "no companions needed";
    // Bytes 18 and 19 of the header: 1 for a rollback journal, 2 for WAL (which would grow companions).
    EXPECT_EQ(read_file(dir / "trolvin_2025-01-02_030405.db").substr(18, 2), std::string("\x01\x01"));
    // The copy is still open when the folder is listed again. Companions made by opening it would
    // be visible then, whereas SQLite usually removes them on closing.
    SQLite::Database copy((dir / "trolvin_2025-01-02_030405.db").string(), SQLite::OPEN_READONLY);
    EXPECT_EQ(copy.execAndGet("SELECT name FROM spools").getString(), "nur im Log");
    EXPECT_EQ(folder_names(dir), std::set<std::string>{"trolvin_2025-01-02_030405.db"}) << "opening it made none";
}

// The missing database has to be noticed before the backup folder is created.
TEST(Backup, WithoutDatabaseFailsAndCreatesNoFolder) {
    TestAppContext app;
    std::expected<std::string, std::string> result;
    capture_output([&] { result = trolvin::create_manual_backup(app); });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Datenbank existiert nicht, kein Backup möglich");
    EXPECT_FALSE(fs::exists(app.data_dir() / "backups"));
}

TEST(Backup, AFailedCopyIsReportedAndPrunesNothing) {
    TestAppContext app;
    // A folder in the database's place can be neither snapshotted nor read as bytes.
    fs::create_directories(app.db_path());
    write_file(app.db_path() / "inside", "left alone");
    const fs::path dir = app.data_dir() / "backups";
    // Six files are one more than the limit. After the failed copy a count of 5 would mean that
    // pruning ran, and 7 that a partial copy stayed behind.
    for (int second = 0; second < 6; ++second) write_file(dir / ("trolvin_2020-01-01_00000" + std::to_string(second) + ".db"), "old");
    std::expected<std::string, std::string> result;
    capture_output([&] { result = trolvin::create_backup(app, "manuell", local_time(2025, 3, 7, 14, 15, 2)); });
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().starts_with("Backup fehlgeschlagen: ")) << result.error();
    EXPECT_EQ(folder_names(dir).size(), 6u) << "nothing pruned after a failed copy, and no copy left";
    EXPECT_EQ(read_file(app.db_path() / "inside"), "left alone");
}

// Names have a resolution of one second. The second backup of a second gets "_2" and the third
// "_3", and backup_name_time gives the same time with or without such a number.
TEST(Backup, BackupsOfOneSecondAreNumberedAndNoneReplacesAnother) {
    TestAppContext app;
    const std::time_t now = local_time(2025, 3, 7, 14, 15, 2);
    const fs::path dir = app.data_dir() / "backups";
    const std::vector<std::string> expected = {"trolvin_2025-03-07_141502.db", "trolvin_2025-03-07_141502_2.db",
                                               "trolvin_2025-03-07_141502_3.db"};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Different contents in each round make it visible if a later backup overwrites an earlier
        // one.
        write_file(app.db_path(), "state " + std::to_string(i));
        std::expected<std::string, std::string> name;
        capture_output([&] { name = trolvin::create_backup(app, "manuell", now); });
        ASSERT_TRUE(name) << name.error();
        EXPECT_EQ(*name, expected[i]);
    }
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(read_file(dir / expected[i]), "state " + std::to_string(i));
    EXPECT_EQ(trolvin::backup_name_time(expected[2]), "2025-03-07T14:15:02");
}

// With the new backup and trolvin_copy.db the folder holds two more than `existing`: 3 + 2 = 5
// deletes nothing, 4 + 2 = 6 deletes one and 6 + 2 = 8 deletes three. The oldest go first,
// together with their "-wal" companions.
TEST(BackupPruning, KeepsTheFiveNewestAndLeavesOtherFilesAlone) {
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
            old.push_back("trolvin_2024-01-0" + std::to_string(day) + "_120000.db");
            write_file(dir / old.back(), "old");
            write_file(dir / (old.back() + "-wal"), "old wal");
        }
        // None of the four may be deleted. The prefix is matched with its case, so TROLVIN_ is not
        // a backup, and neither is a "-wal" file whose database is absent, although its name holds
        // the oldest time of the ones in lower case.
        for (const char* keep : {"notes.txt", "TROLVIN_2000-01-01_000000.db", "trolvin_copy.db",
                                 "trolvin_1999-01-01_000000.db-wal"}) {
            write_file(dir / keep, "keep");
        }

        auto out = capture_output([&] { ASSERT_TRUE(trolvin::create_backup(app, "manuell", local_time(2025, 6, 1, 8, 0, 0))); });

        const auto names = folder_names(dir);
        // trolvin_copy.db counts as a backup and sorts after every time stamp.
        const int deleted = c.existing + 2 > 5 ? c.existing + 2 - 5 : 0;
        // Checks the formula above against the number written in the table, so that a mistake in
        // one of them does not go unnoticed.
        ASSERT_EQ(deleted, c.deleted);
        for (int i = 0; i < c.existing; ++i) {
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

// The order of making, for files named and modified in all the ways a folder
// comes to hold them.
TEST(BackupOrder, FollowsTheTimeOfMakingNotTheNameAlone) {
    // Has to be set before the names are turned into times. The autumn case fits a zone that goes
    // from 02:59 back to 02:00 that night.
    trolvin::testing::ScopedTimeZone zone(trolvin::testing::kCentralEuropeanTime);
    struct File {
        std::string name;
        std::time_t modified;
    };
    struct Case {
        std::string what;
        std::vector<File> files;             // written in this order
        std::vector<std::string> oldest_first;
    };
    // The cases about the future need names and times relative to the moment the test runs, so
    // they build on this value.
    const std::time_t now = std::time(nullptr);
    // Compared as text, "_10" would come before "_2". In the autumn case 02:10 belongs after
    // 02:59, because its file was modified at 01:10 UTC and the other at 00:59 UTC. In the last
    // case the names from 2023 and 2024 count although the files were modified just now, while
    // trolvin_kopie.db has no time in its name and counts by its six-year-old file.
    const std::vector<Case> cases = {
        {"numbers of one second count as numbers",
         {{"trolvin_2025-03-07_141502_10.db", now}, {"trolvin_2025-03-07_141502_9.db", now},
          {"trolvin_2025-03-07_141502.db", now}, {"trolvin_2025-03-07_141502_2.db", now}},
         {"trolvin_2025-03-07_141502.db", "trolvin_2025-03-07_141502_2.db", "trolvin_2025-03-07_141502_9.db",
          "trolvin_2025-03-07_141502_10.db"}},
        {"a name in the future counts by its modification time",
         {{"trolvin_2099-01-01_000000.db", now - 7200}, {"trolvin_2099-01-02_000000.db", now - 3600},
          {"trolvin_" + trolvin::local_time_stamp(now) + ".db", now}, {"trolvin_2020-01-01_000000.db", now}},
         {"trolvin_2020-01-01_000000.db", "trolvin_2099-01-01_000000.db", "trolvin_2099-01-02_000000.db",
          "trolvin_" + trolvin::local_time_stamp(now) + ".db"}},
        {"the hour the clock goes back",
         {{"trolvin_2026-10-25_023000.db", kAutumnNight + 30 * 60}, {"trolvin_2026-10-25_025900.db", kAutumnNight + 59 * 60},
          {"trolvin_2026-10-25_021000.db", kAutumnNight + 70 * 60},
          {"trolvin_2026-10-25_023000_2.db", kAutumnNight + 90 * 60}},
         {"trolvin_2026-10-25_023000.db", "trolvin_2026-10-25_025900.db", "trolvin_2026-10-25_021000.db",
          "trolvin_2026-10-25_023000_2.db"}},
        {"a copy from elsewhere keeps its name's time; a name without one counts by its file",
         {{"trolvin_2024-01-01_000000.db", now}, {"trolvin_kopie.db", now - 86400 * 365 * 6},
          {"trolvin_2023-01-01_000000.db", now}},
         {"trolvin_kopie.db", "trolvin_2023-01-01_000000.db", "trolvin_2024-01-01_000000.db"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestAppContext app;
        const fs::path dir = app.data_dir() / "backups";
        std::vector<fs::path> entries;
        for (const File& file : c.files) {
            write_file(dir / file.name, "backup");
            set_modified(dir / file.name, file.modified);
            entries.push_back(dir / file.name);
        }
        // This name is not that of a backup, so it must be missing from the result. The file is
        // not created, and that does not disturb the ordering.
        entries.push_back(dir / "notes.txt");
        std::vector<std::string> ordered;
        for (const fs::path& entry : trolvin::backups_oldest_first(entries)) ordered.push_back(entry.filename().string());
        EXPECT_EQ(ordered, c.oldest_first);
    }
}

// Five backups are present and the new one makes six, so exactly one goes. By name alone the new
// backup would be the oldest in both cases, before the 2099 names and, at 02:10, before 02:30, and
// it would be deleted right after it was made.
TEST(BackupPruning, TheNewBackupStaysWhateverTheOthersAreNamed) {
    trolvin::testing::ScopedTimeZone zone(trolvin::testing::kCentralEuropeanTime);
    struct Case {
        std::string what;
        std::vector<std::string> present;  // modified a minute apart, in this order
        std::time_t first_modified;
        std::time_t now;
        std::string new_name;
        std::string pruned;
    };
    const std::time_t now = std::time(nullptr);
    // In the autumn case the five files are modified from 00:30 to 00:34 UTC, matching their names
    // in summer time. The new one is made at 01:10 UTC, which reads 02:10 in standard time.
    const std::vector<Case> cases = {
        {"five named in 2099",
         {"trolvin_2099-01-01_000000.db", "trolvin_2099-01-02_000000.db", "trolvin_2099-01-03_000000.db",
          "trolvin_2099-01-04_000000.db", "trolvin_2099-01-05_000000.db"},
         now - 3600, now, "trolvin_" + trolvin::local_time_stamp(now) + ".db",
         "trolvin_2099-01-01_000000.db"},
        {"five made in the summer-time pass of the autumn hour, the new one in the second pass",
         {"trolvin_2026-10-25_023000.db", "trolvin_2026-10-25_023100.db", "trolvin_2026-10-25_023200.db",
          "trolvin_2026-10-25_023300.db", "trolvin_2026-10-25_023400.db"},
         kAutumnNight + 30 * 60, kAutumnNight + 70 * 60, "trolvin_2026-10-25_021000.db", "trolvin_2026-10-25_023000.db"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestAppContext app;
        make_database(app);
        const fs::path dir = app.data_dir() / "backups";
        for (std::size_t i = 0; i < c.present.size(); ++i) {
            write_file(dir / c.present[i], "old");
            // The minutes between the files make the first one in the list the oldest, which is
            // the one expected to be pruned.
            set_modified(dir / c.present[i], c.first_modified + static_cast<std::time_t>(i) * 60);
        }
        std::expected<std::string, std::string> name;
        capture_output([&] { name = trolvin::create_backup(app, "manuell", c.now); });
        ASSERT_TRUE(name) << name.error();
        EXPECT_EQ(*name, c.new_name);
        const auto names = folder_names(dir);
        EXPECT_EQ(names.size(), 5u);
        EXPECT_EQ(names.count(*name), 1u) << "the backup just made";
        EXPECT_EQ(names.count(c.pruned), 0u) << "the one made first";
    }
}

// Without the last argument the backup of January 1 would be deleted as the oldest of six. Naming
// it there passes the deletion on to the next oldest, January 2. A restore needs this to hold on
// to the backup it reads from.
TEST(BackupPruning, KeepsTheBackupItIsToldToKeep) {
    TestAppContext app;
    make_database(app);
    const fs::path dir = app.data_dir() / "backups";
    for (int day = 1; day <= 5; ++day) write_file(dir / ("trolvin_2024-01-0" + std::to_string(day) + "_120000.db"), "old");
    capture_output([&] {
        ASSERT_TRUE(trolvin::create_backup(app, "manuell", local_time(2025, 6, 1, 8, 0, 0), "trolvin_2024-01-01_120000.db"));
    });
    EXPECT_EQ(folder_names(dir), (std::set<std::string>{"trolvin_2024-01-01_120000.db", "trolvin_2024-01-03_120000.db",
                                                        "trolvin_2024-01-04_120000.db", "trolvin_2024-01-05_120000.db",
                                                        "trolvin_2025-06-01_080000.db"}));
}

// A folder that cannot be read has to give an error, so that it is not mistaken for one with
// nothing to prune.
TEST(BackupPruning, AnUnlistableFolderIsAnError) {
    TestAppContext app;
    auto result = trolvin::cleanup_old_backups(app.data_dir() / "no-such-folder");
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().starts_with("Konnte Backup-Verzeichnis nicht lesen: ")) << result.error();
}

// A fresh context has no backup folder, so asking for the path also creates it, empty, and the
// path can be opened at once.
TEST(BackupDirPath, AnswersThePathAndLeavesTheFolder) {
    TestAppContext app;
    auto path = trolvin::get_backup_dir_path(app);
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, (app.data_dir() / "backups").string());
    EXPECT_TRUE(fs::is_directory(app.data_dir() / "backups"));
    EXPECT_TRUE(fs::is_empty(app.data_dir() / "backups"));

    TestAppContext no_local;
    // Makes the lookup of the local data folder fail with this text, which has to reappear at the
    // end of the message.
    no_local.local_error = "kaputt";
    EXPECT_EQ(trolvin::get_backup_dir_path(no_local).error(), "Konnte LocalAppData Verzeichnis nicht finden: kaputt");
}
