// Editing a custom template while another process writes: the edit waits for
// the lock like every other write, instead of failing at once.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "testing/catalogue_test_support.h"
#include "testing/fault_test_support.h"

namespace trolvin::testing {
namespace {

Json custom_named(TestAppContext& app, const std::string& name) {
    auto listed = call(app, "get_custom_templates", Json::object());
    EXPECT_TRUE(listed) << listed.error();
    Json found;
    if (!listed) return found;
    for (const Json& item : *listed) {
        if (item["name"] == name) found = item;
    }
    return found;
}

TEST(FaultTemplateLockTest, EditWaitsForAnotherWriterInsteadOfFailing) {
    TestAppContext app;
    init_ok(app);
    ASSERT_TRUE(call(app, "save_custom_template", Json{{"template", custom_template("Eigen", "Rot")}}));
    Json edited = custom_named(app, "Eigen");
    ASSERT_TRUE(edited.is_object());
    edited["color_name_de"] = "Kirschrot";

    // Another process holds the write lock for half a second, well inside the busy timeout.
    auto holder = ChildProcess::spawn({"sqlite3", app.db_path().string()});
    ASSERT_TRUE(holder) << holder.error();
    holder->write_input("BEGIN IMMEDIATE;\n.print held\n");
    ASSERT_EQ(holder->read_line(), "held\n");
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        holder->write_input("COMMIT;\n");
        holder->close_input();
    });
    auto saved = call(app, "save_custom_template", Json{{"template", edited}});
    release.join();
    holder->wait();
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(custom_named(app, "Eigen")["color_name_de"], "Kirschrot");
}

}  // namespace
}  // namespace trolvin::testing
