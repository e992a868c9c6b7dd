// The relocation of a roaming database must never cost the local one: a file
// another process left mid-transaction, or the very same file seen through a
// second name, stays where it is; and a local file that does give way is kept.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "core/storage/data_dir.h"
#include "testing/fault_test_support.h"
#include "testing/spool_test_support.h"

namespace fs = std::filesystem;

namespace trolvin::testing {
namespace {

// Runs migrate_roaming_to_local over local files in different states and checks which content ends
// up at the local path. The helpers build those states: spools saved through the commands, a
// journal left by a killed writer, or tables held only in the write-ahead log. The roaming copy
// has a single row, 'alte Kopie', which tells it apart from the local 'Fach 0' to 'Fach 5'. In the
// first two tests the local file must stay in place; in the third the roaming content takes over
// and the old file must turn up under a new name. The writers and expected_locations share this
// count, so both sides agree on the rows.
constexpr int kLocalSpools = 6;

fs::path roaming_db(const TestAppContext& app) { return app.roaming_dir() / "Trolvin" / "trolvin.db"; }

// An older copy, as an earlier version left it in the roaming folder.
void make_roaming_copy(const TestAppContext& app) {
    fs::create_directories(roaming_db(app).parent_path());
    // The connection closes when the function returns, so the copy is complete and unlocked before
    // the relocation looks at it.
    SQLite::Database roaming(roaming_db(app).string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    roaming.exec("CREATE TABLE spools(location TEXT); INSERT INTO spools VALUES ('alte Kopie');");
}

void save_local_spools(TestAppContext& app) {
    init_schema(app);
    for (int i = 0; i < kLocalSpools; ++i) {
        Json spool = sample_spool();
        spool["location"] = "Fach " + std::to_string(i);
        auto saved = call(app, "save_spool", {{"spool", spool}});
        // ASSERT_TRUE leaves only this helper: a failed save marks the test as failed, but the
        // caller carries on.
        ASSERT_TRUE(saved) << saved.error();
    }
}

// Needs the database that save_local_spools wrote; its spools are what a rollback of the killed
// transaction has to bring back.
void leave_a_killed_writers_journal(const TestAppContext& app) {
    auto killed = kill_a_writer_mid_transaction(app.db_path());
    ASSERT_TRUE(killed) << killed.error();
}

// The local tables live only in the write-ahead log, which a crash left behind.
void leave_tables_only_in_the_wal(const TestAppContext& app) {
    // The database from save_local_spools goes first, so its rows cannot stand in for those in the
    // log. The new rows use the same 'Fach' names, which lets expected_locations serve both cases.
    fs::remove(app.db_path());
    std::string sql = "CREATE TABLE spools(location TEXT);";
    for (int i = 0; i < kLocalSpools; ++i) sql += "INSERT INTO spools VALUES ('Fach " + std::to_string(i) + "');";
    write_wal_only_database(app.db_path(), sql);
    // An empty log would mean that the tables had already reached the main file and the case
    // tested nothing; a missing one makes file_size throw.
    ASSERT_GT(fs::file_size(companion_path(app.db_path(), "db-wal")), 0u);
}

// Opens for writing because SQLite must write to roll back a hot journal. Reading can therefore
// change the file, so any byte comparison has to use a copy read earlier.
std::set<std::string> local_locations(const TestAppContext& app) {
    SQLite::Database db(app.db_path().string(), SQLite::OPEN_READWRITE);
    SQLite::Statement query(db, "SELECT location FROM spools");
    std::set<std::string> locations;
    while (query.executeStep()) locations.insert(query.getColumn(0).getString());
    return locations;
}

std::set<std::string> expected_locations() {
    std::set<std::string> locations;
    for (int i = 0; i < kLocalSpools; ++i) locations.insert("Fach " + std::to_string(i));
    return locations;
}

TEST(FaultRelocationTest, ALocalDatabaseInUseIsNeverReplaced) {
    struct Case {
        const char* name;
        std::function<void(const TestAppContext&)> leave_local;
    };
    const Case cases[] = {
        {"a killed writer's hot journal", leave_a_killed_writers_journal},
        {"tables only in the write-ahead log", leave_tables_only_in_the_wal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestAppContext app;
        save_local_spools(app);
        make_roaming_copy(app);
        // Comes after save_local_spools, whose connections would otherwise roll back the journal
        // or take in the log before the relocation sees it.
        c.leave_local(app);

        std::expected<void, std::string> checked;
        const auto out = capture_output([&] { checked = migrate_roaming_to_local(app); });
        ASSERT_TRUE(checked) << checked.error();
        // The message for a finished copy contains this word, so its absence shows that no copy
        // was announced.
        EXPECT_EQ(out.out.find("Roaming"), std::string::npos) << out.out;
        // The next connection rolls the killed transaction back: every saved spool is there.
        EXPECT_EQ(local_locations(app), expected_locations());
        EXPECT_EQ(integrity_check(app.db_path()), "ok");
    }
}

TEST(FaultRelocationTest, LocalAndRoamingNamingTheSameFileMoveNothing) {
    struct Case {
        const char* name;
        std::function<void(TestAppContext&)> leave_local;
        // False for the empty file, which has no spools table to query; its bytes are compared
        // instead.
        bool holds_spools;
    };
    const Case cases[] = {
        {"a sound database", [](TestAppContext& app) { save_local_spools(app); }, true},
        {"a killed writer's hot journal",
         [](TestAppContext& app) {
             save_local_spools(app);
             leave_a_killed_writers_journal(app);
         },
         true},
        {"a file of 0 bytes", [](TestAppContext& app) { write_file(app.db_path(), ""); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestAppContext app;
        // The roaming folder is a link to the local one, as XDG_CONFIG_HOME = XDG_DATA_HOME makes it.
        fs::create_directories(app.local_dir());
        // One file now has two different paths, which a plain comparison of path strings would
        // take for two files. The link must come before anything creates the roaming folder, as
        // the call throws if the name is taken.
        fs::create_directory_symlink(app.local_dir(), app.roaming_dir());
        c.leave_local(app);
        const std::string before = read_file(app.db_path());

        // The second round shows that the first left nothing behind that makes a later start act
        // differently.
        for (int round = 0; round < 2; ++round) {
            std::expected<void, std::string> checked;
            const auto out = capture_output([&] { checked = migrate_roaming_to_local(app); });
            ASSERT_TRUE(checked) << checked.error();
            EXPECT_EQ(out.out, "");
            EXPECT_EQ(out.err, "");
        }
        ASSERT_TRUE(fs::exists(app.db_path()));
        if (c.holds_spools) {
            EXPECT_EQ(local_locations(app), expected_locations());
        } else {
            EXPECT_EQ(read_file(app.db_path()), before);
        }
    }
}

TEST(FaultRelocationTest, ALocalFileThatGivesWayIsRenamedAsideNotDeleted) {
    struct Case {
        const char* name;
        std::string content;
    };
    // Neither content can be read as a database with tables: one is empty, the other lacks
    // SQLite's header.
    const Case cases[] = {
        {"zero bytes", ""},
        {"not a database", std::string(4096, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestAppContext app;
        make_roaming_copy(app);
        write_file(app.db_path(), c.content);

        std::expected<void, std::string> checked;
        const auto out = capture_output([&] { checked = migrate_roaming_to_local(app); });
        ASSERT_TRUE(checked) << checked.error();
        EXPECT_NE(out.out.find("✅ Roaming DB nach Local kopiert."), std::string::npos) << out.out;

        std::vector<fs::path> kept;
        for (const auto& entry : fs::directory_iterator(app.data_dir())) {
            // Whatever follows the prefix is left open; the count below still demands exactly one
            // such file.
            if (entry.path().filename().string().starts_with("trolvin.db.replaced-")) kept.push_back(entry.path());
        }
        ASSERT_EQ(kept.size(), 1u) << "the old local file must be kept under a new name";
        EXPECT_EQ(read_file(kept[0]), c.content);
        EXPECT_TRUE(out.err.starts_with("⚠️ ")) << out.err;
        EXPECT_NE(out.err.find(kept[0].string()), std::string::npos) << "the new name is told: " << out.err;
        // Finding the roaming row proves that its content arrived, not merely that a fresh
        // database was created.
        EXPECT_EQ(local_locations(app), std::set<std::string>{"alte Kopie"});
    }
}

}  // namespace
}  // namespace trolvin::testing
