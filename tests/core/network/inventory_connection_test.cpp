/*
 * Takes an `InventoryAddress` through keeping, reading back and forgetting, and checks what lies
 * on disk in between. Reading has three outcomes: an error, success with nothing kept, and success
 * with a connection. The fixture prepares a database and cuts off the session bus before each
 * test.
 */
#include "core/network/inventory_connection.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/storage/init_database.h"
#include "testing/test_support.h"

namespace trolvin {
namespace {

using testing::TestAppContext;
using testing::read_file;

// No Secret Service answers in these tests: the token goes to the 0600 file.
class InventoryConnectionTest : public ::testing::Test {
protected:
    // The bus address is replaced for the whole process and is not restored afterwards. A failed
    // database setup is fatal here, so the test body is then skipped.
    void SetUp() override {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/trolvin-test-bus", 1);
        ASSERT_TRUE(init_database(app));
    }
    TestAppContext app;
    const InventoryAddress connection{"werkstatt-pc", 9001, std::string(64, 'c'), certificate_fingerprint_of("x")};
};

TEST_F(InventoryConnectionTest, AConnectionIsKeptForTheUserAloneAndForgotten) {
    // Nothing kept is a success holding an empty optional, so the outer result and the inner value
    // are checked separately.
    auto none = kept_inventory_connection(app);
    ASSERT_TRUE(none) << none.error();
    EXPECT_FALSE(*none);

    ASSERT_TRUE(keep_inventory_connection(app, connection));
    auto kept = kept_inventory_connection(app);
    ASSERT_TRUE(kept && *kept) << (kept ? "none" : kept.error());
    EXPECT_EQ((*kept)->host, connection.host);
    EXPECT_EQ((*kept)->port, connection.port);
    EXPECT_EQ((*kept)->token, connection.token);
    EXPECT_EQ((*kept)->fingerprint, connection.fingerprint);

    const auto file = inventory_connection_path(app);
    ASSERT_TRUE(file);
    struct stat info {};
    ASSERT_EQ(::stat(file->c_str(), &info), 0);
    // The mask strips the file type bits and leaves the permissions: read and write for the owner,
    // nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The token may not turn up in the database file either.
    EXPECT_EQ(read_file(app.db_path()).find(connection.token), std::string::npos);

    ASSERT_TRUE(forget_inventory_connection(app));
    EXPECT_FALSE(std::filesystem::exists(*file));
    auto forgotten = kept_inventory_connection(app);
    ASSERT_TRUE(forgotten);
    EXPECT_FALSE(*forgotten);
}

TEST_F(InventoryConnectionTest, AFileThatIsNoConnectionIsRefused) {
    const auto file = inventory_connection_path(app);
    ASSERT_TRUE(file);
    // An empty file is unreadable, unlike an absent one, which reads as nothing kept. Ports 0 and
    // 70000 lie outside the 16-bit range of usable ports, and a numeric token is not converted to
    // text.
    const std::string bad[] = {"", "[]", R"({"host":"pc","port":0,"fingerprint":"f"})",
                               R"({"host":"pc","port":70000,"fingerprint":"f"})", R"({"host":"pc","fingerprint":"f"})",
                               R"({"host":"pc","port":1,"fingerprint":"f","token":7})"};
    for (const std::string& text : bad) {
        SCOPED_TRACE(text);
        testing::write_file(*file, text);
        auto kept = kept_inventory_connection(app);
        ASSERT_FALSE(kept);
        EXPECT_EQ(kept.error(), "Die Datei " + file->string() + " ist unlesbar");
    }
}

}  // namespace
}  // namespace trolvin
