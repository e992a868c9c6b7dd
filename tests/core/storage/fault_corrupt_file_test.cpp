// A database file that holds random bytes instead of a database.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "testing/fault_test_support.h"
#include "testing/spool_test_support.h"

namespace trolvin::testing {
namespace {

std::string random_bytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(byte(generator));
    return bytes;
}

struct CorruptCase {
    std::string label;
    std::string content;
    std::string error;
};

TEST(FaultCorruptFileTest, RandomBytesGiveClearErrorsAndStayUntouched) {
    // With SQLite's header in front the pages themselves are garbage; without it the file is no database at all.
    const std::string header("SQLite format 3\0", 16);
    const CorruptCase cases[] = {
        {"a few random bytes", random_bytes(100, 1), "file is not a database"},
        {"one page of random bytes", random_bytes(4096, 2), "file is not a database"},
        {"many pages of random bytes", random_bytes(256 * 1024, 3), "file is not a database"},
        {"header then random pages", header + random_bytes(64 * 1024, 4), "file is not a database"},
    };
    for (const CorruptCase& c : cases) {
        SCOPED_TRACE(c.label);
        TestAppContext app;
        write_file(app.db_path(), c.content);

        std::expected<void, std::string> started;
        capture_output([&] { started = init_database(app); });
        ASSERT_FALSE(started);
        EXPECT_EQ(started.error(), c.error);

        for (const char* command : {"get_spools", "get_custom_templates", "delete_spool"}) {
            const Json args = std::string_view(command) == "delete_spool" ? Json{{"id", 1}} : Json::object();
            std::expected<Json, std::string> answer;
            capture_output([&] { answer = call(app, command, args); });
            ASSERT_FALSE(answer) << command;
            EXPECT_EQ(answer.error(), c.error) << command;
        }
        std::expected<Json, std::string> saved;
        capture_output([&] { saved = call(app, "save_spool", {{"spool", sample_spool()}}); });
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error(), c.error);

        // Whatever the file holds stays as it was, for whoever wants to rescue it.
        EXPECT_EQ(read_file(app.db_path()), c.content);
    }
}

}  // namespace
}  // namespace trolvin::testing
