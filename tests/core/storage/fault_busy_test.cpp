// The database held by another process past the busy timeout.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testing/fault_test_support.h"
#include "testing/spool_test_support.h"

namespace trolvin::testing {
namespace {

// The location serves as a label, so a test can tell which of its saves reached the database.
Json spool_at(const std::string& location) {
    Json spool = sample_spool();
    spool["location"] = location;
    return spool;
}

TEST(FaultBusyTest, LockedByAnotherProcessAnswersBusyThenRecovers) {
    TestAppContext app;
    init_schema(app);
    auto before = call(app, "save_spool", {{"spool", spool_at("vor der Sperre")}});
    ASSERT_TRUE(before) << before.error();

    // The sqlite3 shell takes the exclusive lock and says so once it holds it.
    auto holder = ChildProcess::spawn({"sqlite3", app.db_path().string()});
    ASSERT_TRUE(holder) << holder.error();
    holder->write_input("BEGIN EXCLUSIVE;\n.print held\n");
    // The read waits for the shell's answer. Without it the next call could get ahead of the lock
    // and succeed.
    ASSERT_EQ(holder->read_line(), "held\n");

    auto blocked = call(app, "save_spool", {{"spool", spool_at("während der Sperre")}});
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error(), "database is locked");
    // The exclusive lock keeps readers out too, so the list must return the error and not an empty
    // result.
    auto listed_while_locked = call(app, "get_spools");
    ASSERT_FALSE(listed_while_locked);
    EXPECT_EQ(listed_while_locked.error(), "database is locked");

    holder->write_input("COMMIT;\n");
    // The shell ends when its input ends. If it stayed open, wait would not return.
    holder->close_input();
    const int status = holder->wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    auto after = call(app, "save_spool", {{"spool", spool_at("nach der Sperre")}});
    ASSERT_TRUE(after) << after.error();
    auto listed = call(app, "get_spools");
    ASSERT_TRUE(listed) << listed.error();
    std::vector<std::string> locations;
    for (const Json& spool : *listed) locations.push_back(spool["location"].get<std::string>());
    // The order of the list is not what is tested here, so sorting makes the comparison
    // independent of it.
    std::sort(locations.begin(), locations.end());
    // The spool saved during the lock is absent: its error was final, and nothing was written
    // afterwards.
    EXPECT_EQ(locations, (std::vector<std::string>{"nach der Sperre", "vor der Sperre"}));
    EXPECT_EQ(integrity_check(app.db_path()), "ok");
}

TEST(FaultBusyTest, LockedDatabaseIsNeverTakenForEmptyAndReplacedByTheRoamingCopy) {
    TestAppContext app;
    init_schema(app);
    auto saved = call(app, "save_spool", {{"spool", spool_at("lokal")}});
    ASSERT_TRUE(saved) << saved.error();
    // An earlier version's database in the roaming folder, which only an empty local file may give way to.
    {
        // SQLite does not create folders, so this one must exist first. The inner block closes the
        // roaming connection before the lock is taken.
        std::filesystem::create_directories(app.roaming_dir() / "Trolvin");
        SQLite::Database roaming((app.roaming_dir() / "Trolvin" / "trolvin.db").string(),
                                 SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        roaming.exec("CREATE TABLE spools(x); INSERT INTO spools VALUES (1);");
    }

    auto holder = ChildProcess::spawn({"sqlite3", app.db_path().string()});
    ASSERT_TRUE(holder) << holder.error();
    holder->write_input("BEGIN EXCLUSIVE;\n.print held\n");
    ASSERT_EQ(holder->read_line(), "held\n");
    std::expected<Json, std::string> blocked;
    // A move from the roaming folder prints a line containing "Roaming", so the output shows
    // whether one was tried while the local file could not be examined.
    const auto output = capture_output([&] { blocked = call(app, "get_spools"); });
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error(), "database is locked");
    EXPECT_EQ(output.out.find("Roaming"), std::string::npos) << output.out;
    holder->write_input("COMMIT;\n");
    holder->close_input();
    holder->wait();

    auto listed = call(app, "get_spools");
    ASSERT_TRUE(listed) << listed.error();
    ASSERT_EQ(listed->size(), 1u);
    // The roaming table has a single column x and no location, so "lokal" can only come from the
    // local database as it was before the lock.
    EXPECT_EQ((*listed)[0]["location"], "lokal");
    EXPECT_EQ(integrity_check(app.db_path()), "ok");
}

}  // namespace
}  // namespace trolvin::testing
