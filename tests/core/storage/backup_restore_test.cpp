/*
 * Exercises backups from the outside: they are made with create_backup, then listed and restored
 * through the `list_backups` and `restore_backup` commands. The fixture gives a test its own data
 * folder with a fresh schema, plus helpers that add spools, make a backup dated in January 2020
 * and run a restore. A successful restore first saves the current state as a backup of its own, so
 * the tests expect one more file afterwards and count it towards the limit of five. The list runs
 * from newest to oldest, which lets the tests address entries by position.
 */
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/storage/backup.h"
#include "testing/spool_test_support.h"
#include "testing/test_support.h"

namespace fs = std::filesystem;

namespace trolvin::testing {
namespace {

// Damages a table's first page so that only reading the table finds it: the
// page claims far more cells than it holds. Its bytes still copy as they are.
void damage_first_page_of(const fs::path& db_file, const std::string& table) {
    std::int64_t offset = 0;
    {
        // The inner scope ends the statement and the connection before the file is opened for raw
        // writing below.
        SQLite::Database db(db_file.string());
        const int page_size = db.execAndGet("PRAGMA page_size").getInt();
        SQLite::Statement root(db, "SELECT rootpage FROM sqlite_master WHERE name = ?");
        root.bind(1, table);
        ASSERT_TRUE(root.executeStep());
        // SQLite numbers pages from 1, so with pages of 4096 bytes root page 3 starts at byte
        // 8192.
        offset = static_cast<std::int64_t>(root.getColumn(0).getInt() - 1) * page_size;
    }
    // Opening for both reading and writing keeps the contents; with `out` alone the stream would
    // truncate the database.
    std::fstream file(db_file, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(offset + 3);  // the page's count of cells, two bytes
    // SQLite stores the count with its high byte first, so these two bytes claim 0x7fff, or 32767,
    // cells.
    file.put(static_cast<char>(0x7f));
    file.put(static_cast<char>(0xff));
    ASSERT_TRUE(file.good());
}

class BackupRestoreTest : public ::testing::Test {
protected:
    void SetUp() override { init_schema(app); }

    fs::path backups() const { return app.data_dir() / "backups"; }

    // In a fresh database the spools get the ids 1, 2 and so on, which the restore test relies on
    // when it deletes ids 1 and 2.
    void add_spools(int count) {
        for (int i = 0; i < count; ++i) ASSERT_TRUE(call(app, "save_spool", {{"spool", sample_spool()}}));
    }

    // A backup named by a day in 2020, so that its place in the list is known.
    std::string backup_on_day(int day, std::string_view reason = "manuell") {
        std::tm tm{};
        // tm_year counts from 1900, and the untouched tm_mon of 0 means January. Day 2 therefore
        // gives trolvin_2020-01-02_120000.db, with mktime working out summer time by itself
        // because of the -1 below.
        tm.tm_year = 120;
        tm.tm_mday = day;
        tm.tm_hour = 12;
        tm.tm_isdst = -1;
        std::expected<std::string, std::string> name;
        capture_output([&] { name = create_backup(app, reason, std::mktime(&tm)); });
        EXPECT_TRUE(name) << name.error();
        // After a failure the test goes on with an empty name instead of reading a value that is
        // not there.
        return name.value_or("");
    }

    // Hands back the command's answer with its error, so that a test can check a refusal as well
    // as a success. Console output is captured along the way.
    std::expected<Json, std::string> restore(const std::string& file) {
        std::expected<Json, std::string> answer;
        capture_output([&] { answer = call(app, "restore_backup", {{"file", file}}); });
        return answer;
    }

    // If listing fails, the failure is recorded and a null Json returned; its size is 0, so the
    // size checks in the tests fail too.
    Json listed() {
        auto list = call(app, "list_backups");
        EXPECT_TRUE(list) << list.error();
        return list.value_or(Json());
    }

    TestAppContext app;
};

// Two kinds of damage are listed as not sound and without a spool count: bytes that are no
// database, and a proper database that lacks the spools table. notizen.txt is not listed, as its
// name is not that of a backup.
TEST_F(BackupRestoreTest, ListsNewestFirstWithSizeAndSpoolsAndMarksDamagedFiles) {
    add_spools(2);
    const std::string older = backup_on_day(1);
    add_spools(1);
    const std::string newer = backup_on_day(2);
    write_file(backups() / "trolvin_2020-01-03_120000.db", std::string(8192, 'x'));
    // The unnamed Database is destroyed at the end of this statement, so the file is closed before
    // the folder is listed.
    SQLite::Database(backups() / "trolvin_2020-01-04_120000.db", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
        .exec("CREATE TABLE etwas (x)");
    write_file(backups() / "notizen.txt", "keine Sicherung");

    const Json list = listed();
    ASSERT_EQ(list.size(), 4u) << list.dump();
    const std::vector<std::string> files = {list[0]["file"], list[1]["file"], list[2]["file"], list[3]["file"]};
    EXPECT_EQ(files, (std::vector<std::string>{"trolvin_2020-01-04_120000.db", "trolvin_2020-01-03_120000.db", newer,
                                               older}));
    // Comparing the whole object also catches a key too many. The created_at value is the local
    // time found in the file name.
    EXPECT_EQ(list[2], (Json{{"file", newer},
                             {"created_at", "2020-01-02T12:00:00"},
                             {"size", fs::file_size(backups() / newer)},
                             {"spools", 3},
                             {"sound", true},
                             {"reason", "manuell"}}));
    EXPECT_EQ(list[3]["spools"], 2);
    for (int damaged : {0, 1}) {
        EXPECT_EQ(list[damaged]["sound"], false) << list[damaged].dump();
        EXPECT_EQ(list[damaged]["spools"], nullptr);
    }
    // The size comes from the file itself, so it is given even where the content cannot be read.
    EXPECT_EQ(list[1]["size"], 8192);
}

// The internal reason "auto-migration" is listed as "vor Migration", while "manuell" is listed
// unchanged. A backup without a usable reason file is still listed, with null as its reason.
TEST_F(BackupRestoreTest, EachBackupShowsWhyItWasMadeAndTheRotationTakesTheReasonAlong) {
    const std::string migration = backup_on_day(1, "auto-migration");
    const std::string manual = backup_on_day(2);
    // A backup made before reasons were kept, and one whose reason file is unreadable garbage.
    write_file(backups() / "trolvin_2020-01-03_120000.db", "x");
    const std::string unexplained = "trolvin_2020-01-04_120000.db";
    write_file(backups() / unexplained, "x");
    // One byte above the limit is enough for the reason to be ignored.
    write_file(reason_path(backups() / unexplained), std::string(kMaxReasonBytes + 1, 'r'));
    const auto restored = restore(manual);
    ASSERT_TRUE(restored) << restored.error();

    std::map<std::string, Json> reasons;
    for (const Json& item : listed()) reasons[item["file"]] = item["reason"];
    // Four backups were in the folder, and the restore added the fifth by saving the state it
    // replaced.
    ASSERT_EQ(reasons.size(), 5u);
    EXPECT_EQ(reasons[migration], "vor Migration");
    EXPECT_EQ(reasons[manual], "manuell");
    EXPECT_EQ(reasons["trolvin_2020-01-03_120000.db"], nullptr);
    EXPECT_EQ(reasons[unexplained], nullptr);
    // The backup made by the restore is named after the current time, so it is looked up by its
    // reason rather than by its name.
    const auto safety = std::find_if(reasons.begin(), reasons.end(), [](const auto& entry) {
        return entry.second == "vor Wiederherstellung";
    });
    ASSERT_NE(safety, reasons.end());

    // The sixth backup pushes out the oldest, and its reason goes with it.
    ASSERT_TRUE(fs::exists(reason_path(backups() / migration)));
    // Day 5 of 2020 is older than the backup the restore made but newer than the others, so the
    // one from day 1 is the oldest of six.
    backup_on_day(5);
    EXPECT_FALSE(fs::exists(backups() / migration));
    EXPECT_FALSE(fs::exists(reason_path(backups() / migration)));
    EXPECT_TRUE(fs::exists(reason_path(backups() / manual)));
}

// The rows read before the backup are the yardstick. Deleting both spools afterwards makes the
// current state differ from it, so the restored inventory has two spools and the backup of the
// replaced state has none.
TEST_F(BackupRestoreTest, RestoreBringsTheBackupBackAfterSavingTheCurrentState) {
    add_spools(2);
    const auto saved_rows = spools_rows(app);
    const std::string chosen = backup_on_day(1);
    ASSERT_TRUE(call(app, "delete_spool", {{"id", 1}}));
    ASSERT_TRUE(call(app, "delete_spool", {{"id", 2}}));
    // A connection that stays open across the restore sees the restored state.
    SQLite::Database other = open_db(app);

    auto restored = restore(chosen);
    ASSERT_TRUE(restored) << restored.error();
    // A successful restore answers with null.
    EXPECT_EQ(*restored, nullptr);
    EXPECT_EQ(spools_rows(app), saved_rows);
    // If the database file were swapped for another, a connection on a POSIX system would keep the
    // old file and still count 0.
    EXPECT_EQ(other.execAndGet("SELECT count(*) FROM spools").getInt(), 2);
    EXPECT_EQ(other.execAndGet("PRAGMA integrity_check").getString(), "ok");

    // The state before the restore is the newest backup now.
    const Json list = listed();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["spools"], 0);
    EXPECT_EQ(list[1]["file"], chosen);
}

// create_backup reads its copy back and refuses a damaged one with an error naming quick_check. A
// restore must not fail for that reason, or a damaged inventory could not be replaced, so it keeps
// the old state even though the list then marks it as not sound.
TEST_F(BackupRestoreTest, ADamagedInventoryIsRestoredAndKeptAsItWasThoughABackupOfItIsRefused) {
    add_spools(2);
    const auto saved_rows = spools_rows(app);
    const std::string chosen = backup_on_day(1);
    // The damage has to come after the backup, which would otherwise be refused as well.
    damage_first_page_of(app.db_path(), "spools");

    // A backup of its own is read back and refused ...
    std::expected<std::string, std::string> manual;
    capture_output([&] { manual = create_backup(app, "manuell"); });
    ASSERT_FALSE(manual);
    EXPECT_NE(manual.error().find("quick_check"), std::string::npos) << manual.error();
    // ... but the state a restore replaces is kept whatever it holds.
    auto restored = restore(chosen);
    ASSERT_TRUE(restored) << restored.error();
    EXPECT_EQ(spools_rows(app), saved_rows);
    const Json list = listed();
    ASSERT_EQ(list.size(), 2u) << list.dump();
    EXPECT_EQ(list[0]["reason"], "vor Wiederherstellung");
    EXPECT_EQ(list[0]["sound"], false) << "the damaged state, copied page for page";
    EXPECT_EQ(list[1]["file"], chosen);
}

// The folder already holds five backups, so saving the replaced state makes six and one has to go.
// The backup being restored is exempt although it is the oldest; otherwise the second round would
// have nothing to restore.
TEST_F(BackupRestoreTest, TheOldestOfFiveCanBeRestoredAgainAndAgain) {
    add_spools(1);
    const std::string oldest = backup_on_day(1);
    add_spools(1);
    for (int day = 2; day <= 5; ++day) backup_on_day(day);

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        add_spools(1);
        auto restored = restore(oldest);
        ASSERT_TRUE(restored) << restored.error();
        EXPECT_EQ(call(app, "get_spools").value().size(), 1u);
        const Json list = listed();
        ASSERT_EQ(list.size(), 5u) << list.dump();
        EXPECT_EQ(list[4]["file"], oldest) << list.dump();
        // Round 1 starts with 2 spools and adds one, so 3 are saved before the restore brings back
        // 1. Round 2 adds one to that, so 2 are saved.
        EXPECT_EQ(list[0]["spools"], round == 1 ? 3 : 2) << "the replaced state is the newest backup";
    }
}

// With the replaced state there are seven backups, so two must go. The chosen one is the oldest
// but is kept, so the first two of the 2099 names are pruned. That leaves the new backup, three
// 2099 names and the chosen one.
TEST_F(BackupRestoreTest, TheReplacedStateStaysBesideBackupsNamedInTheFuture) {
    add_spools(2);
    const std::string chosen = backup_on_day(1);
    add_spools(1);
    // Named by a clock far ahead, and older than the chosen one's file.
    for (int day = 1; day <= 5; ++day) {
        const fs::path future = backups() / ("trolvin_2099-01-0" + std::to_string(day) + "_120000.db");
        fs::copy_file(backups() / chosen, future);
        // A name in the future counts by its file's time. These five share one time, so among them
        // the name decides, and 01-01 and 01-02 go first.
        fs::last_write_time(future, fs::last_write_time(backups() / chosen) - std::chrono::hours(1));
    }

    auto restored = restore(chosen);
    ASSERT_TRUE(restored) << restored.error();
    const Json list = listed();
    ASSERT_EQ(list.size(), 5u) << list.dump();
    EXPECT_EQ(list[0]["spools"], 3) << "the inventory before the restore is kept: " << list.dump();
    EXPECT_EQ(list[4]["file"], chosen) << "made first of all, and kept as the one restored";
    EXPECT_FALSE(fs::exists(backups() / "trolvin_2099-01-01_120000.db")) << "the first made of the future names goes";
    EXPECT_FALSE(fs::exists(backups() / "trolvin_2099-01-02_120000.db"));
}

// A backup is accepted by its bare file name alone. A path is refused even when it leads to the
// real, sound backup, be it relative, absolute or with a backslash.
TEST_F(BackupRestoreTest, RefusesEverythingButASoundBackupOfTheFolder) {
    add_spools(1);
    const std::string real = backup_on_day(1);
    write_file(backups() / "trolvin_2020-01-09_120000.db", "kaputt");
    write_file(backups() / "notizen.txt", "x");
    // The name has the form of a backup, but the entry is a folder and must be treated as absent.
    fs::create_directory(backups() / "trolvin_ordner.db");
    fs::create_directory(backups() / "sub");
    // This copy is as sound as the original, so a refusal of "sub/" can only come from the path.
    fs::copy_file(backups() / real, backups() / "sub" / real);
    const auto before = spools_rows(app);

    struct Refused {
        std::string file;
        std::string error;
    };
    const std::string absent = "Keine Sicherung";
    const std::vector<Refused> cases = {
        {"", absent},
        {"..", absent},
        {"../trolvin.db", absent},
        {"../backups/" + real, absent},
        {(backups() / real).string(), absent},
        {"sub/" + real, absent},
        {"sub\\" + real, absent},
        {"notizen.txt", absent},
        {"trolvin_ordner.db", absent},
        {"trolvin_2099-01-01_000000.db", absent},
        {"trolvin_2020-01-09_120000.db", "ist beschädigt und kann nicht wiederhergestellt werden"},
    };
    for (const Refused& refused : cases) {
        SCOPED_TRACE(refused.file);
        auto restored = restore(refused.file);
        ASSERT_FALSE(restored);
        EXPECT_NE(restored.error().find(refused.error), std::string::npos) << restored.error();
    }
    EXPECT_EQ(spools_rows(app), before);
    // The two are the real backup and the damaged file. A third would mean that the current state
    // was saved before the request had been checked.
    EXPECT_EQ(listed().size(), 2u) << "no backup was taken for a refused restore";
}

}  // namespace
}  // namespace trolvin::testing
