// The data directory on a file system that refuses every write.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "testing/fault_test_support.h"
#include "testing/spool_test_support.h"

namespace trolvin::testing {
namespace {

TEST(FaultReadOnlyTest, ReadOnlyDataDirectoryRefusesWritesAndLosesNothing) {
    // Root ignores file permissions, so only a read-only mount makes the folder truly unwritable.
    if (auto entered = enter_private_mount_namespace(); !entered) {
        GTEST_SKIP() << "a read-only mount needs root in a mount namespace of its own: " << entered.error();
    }
    TestAppContext app;
    init_schema(app);
    auto saved = call(app, "save_spool", {{"spool", sample_spool()}});
    ASSERT_TRUE(saved) << saved.error();
    const std::uint64_t id = (*saved)["id"].get<std::uint64_t>();
    // A table of the layout missing: the next start must write to bring it back.
    open_db(app).exec("DROP TABLE restock_minimums");
    const std::string before = read_file(app.db_path());

    {
        auto read_only = ScopedMount::read_only_bind(app.data_dir());
        ASSERT_TRUE(read_only) << read_only.error();

        // The start-up cannot write, says so, and the commands still answer.
        std::expected<void, std::string> started;
        capture_output([&] { started = init_database(app); });
        ASSERT_FALSE(started);
        EXPECT_TRUE(started.error().ends_with("attempt to write a readonly database")) << started.error();

        auto listed = call(app, "get_spools");
        ASSERT_TRUE(listed) << listed.error();
        ASSERT_EQ(listed->size(), 1u);
        EXPECT_EQ((*listed)[0]["id"], id);

        Json changed = sample_spool();
        changed["id"] = id;
        changed["location"] = "anderswo";
        struct Refused {
            std::string command;
            Json args;
            std::string error;
        };
        const Refused refused[] = {
            {"save_spool", {{"spool", sample_spool()}}, "attempt to write a readonly database"},
            {"save_spool", {{"spool", changed}}, "attempt to write a readonly database"},
            {"delete_spool", {{"id", id}}, "attempt to write a readonly database"},
            {"create_manual_backup", Json::object(),
             "Konnte Backup-Verzeichnis nicht erstellen: Read-only file system"},
        };
        for (const Refused& r : refused) {
            std::expected<Json, std::string> answer;
            capture_output([&] { answer = call(app, r.command, r.args); });
            ASSERT_FALSE(answer) << r.command;
            EXPECT_EQ(answer.error(), r.error) << r.command;
        }
    }

    EXPECT_EQ(read_file(app.db_path()), before);
    EXPECT_EQ(integrity_check(app.db_path()), "ok");
    auto listed = call(app, "get_spools");
    ASSERT_TRUE(listed) << listed.error();
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ((*listed)[0]["location"], sample_spool()["location"]);
    EXPECT_TRUE(call(app, "save_spool", {{"spool", sample_spool()}}));  // writable again once remounted
}

}  // namespace
}  // namespace trolvin::testing
