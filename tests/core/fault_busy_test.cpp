// The database held by another process past the busy timeout.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fault_test_support.h"
#include "spool_test_support.h"

namespace trolvin::testing {
namespace {

// The location serves as a label that tells apart the spools saved before, during and after the
// lock.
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
    // Waiting for this line orders the two processes; without it the save below could run before
    // the lock is held.
    ASSERT_EQ(holder->read_line(), "held\n");

    // The lock shuts out reading as well as writing, so save_spool and get_spools must both fail
    // with the same message.
    auto blocked = call(app, "save_spool", {{"spool", spool_at("während der Sperre")}});
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error(), "database is locked");
    auto listed_while_locked = call(app, "get_spools");
    ASSERT_FALSE(listed_while_locked);
    EXPECT_EQ(listed_while_locked.error(), "database is locked");

    holder->write_input("COMMIT;\n");
    // End of input makes the shell exit once the commit is done; with the pipe left open, wait()
    // would not return.
    holder->close_input();
    const int status = holder->wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    auto after = call(app, "save_spool", {{"spool", spool_at("nach der Sperre")}});
    ASSERT_TRUE(after) << after.error();
    auto listed = call(app, "get_spools");
    ASSERT_TRUE(listed) << listed.error();
    std::vector<std::string> locations;
    for (const Json& spool : *listed) locations.push_back(spool["location"].get<std::string>());
    std::sort(locations.begin(), locations.end());
    // The spool refused during the lock must be absent, so the failed save left nothing behind.
    // Sorting makes the check independent of the order in which get_spools lists them.
    EXPECT_EQ(locations, (std::vector<std::string>{"nach der Sperre", "vor der Sperre"}));
    EXPECT_EQ(integrity_check(app.db_path()), "ok");
}

}  // namespace
}  // namespace trolvin::testing
