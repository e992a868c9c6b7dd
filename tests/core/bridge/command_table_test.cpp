#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "core/bridge/command_table.h"
#include "testing/spool_test_support.h"
#include "testing/test_support.h"

namespace trolvin::testing {
namespace {

namespace fs = std::filesystem;

std::string source_text(const fs::path& relative) {
    std::ifstream in(fs::path(TROLVIN_SOURCE_DIR) / relative, std::ios::binary);
    EXPECT_TRUE(in) << relative << " cannot be read";
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A command the fuzzer's dictionary does not name is reached only by chance;
// one the README's list leaves out is unknown to whoever scripts the program.
TEST(CommandTable, EveryCommandIsInTheFuzzDictionaryAndTheReadmeList) {
    const std::string dictionary = source_text("fuzz/dispatch.dict");
    const std::string readme = source_text("README.md");
    const auto list_start = readme.find("\nCommands: ");
    ASSERT_NE(list_start, std::string::npos) << "the README's list of commands starts with \"Commands: \"";
    const std::string list = readme.substr(list_start, readme.find("\n\n", list_start) - list_start);
    for (const CommandEntry& entry : command_table()) {
        EXPECT_NE(dictionary.find("\n\"" + std::string(entry.name) + "\"\n"), std::string::npos)
            << entry.name << " is missing from fuzz/dispatch.dict";
        EXPECT_NE(list.find("`" + std::string(entry.name) + "`"), std::string::npos)
            << entry.name << " is missing from the README's list of commands";
    }
}

// The table's marks are the page's reach: a command its api calls but the
// table does not mark fails in the window only.
TEST(CommandTable, EveryCommandThePageCallsIsMarkedForThePage) {
    const std::regex invoked(R"(invoke\('([a-z_]+)')");
    std::set<std::string> called;
    for (const auto& file : fs::directory_iterator(fs::path(TROLVIN_SOURCE_DIR) / "ui/src/api")) {
        const std::string name = file.path().filename().string();
        if (name.ends_with(".test.js")) continue;
        const std::string text = source_text(fs::relative(file.path(), TROLVIN_SOURCE_DIR));
        for (std::sregex_iterator it(text.begin(), text.end(), invoked), end; it != end; ++it) called.insert((*it)[1]);
    }
    ASSERT_GT(called.size(), 10u) << "the api modules' calls were not found";
    for (const std::string& command : called) {
        SCOPED_TRACE(command);
        bool known = false;
        for (const CommandEntry& entry : command_table()) known = known || entry.name == command;
        EXPECT_TRUE(known) << "the page calls a command the table lacks";
        EXPECT_TRUE(page_may_call(command));
    }
    for (const std::string_view command : {"read_print_file", "export_spools", "import_spools"}) {
        EXPECT_FALSE(page_may_call(command)) << command;
    }
    // The legacy import runs only on request through the bridge, the page's included, as it always did.
    EXPECT_TRUE(page_may_call("manual_migrate_json"));
}

class DeclaredArgumentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        init_schema(app);
        auto saved = call(app, "save_spool", {{"spool", sample_spool()}});
        ASSERT_TRUE(saved) << saved.error();
    }

    TestAppContext app;
};

// The commands whose arguments are a declared record refuse a key the record
// does not declare, naming the key, the command and the keys it takes, after
// the declared keys are read in order; nothing is written.
TEST_F(DeclaredArgumentsTest, AKeyTheRecordDoesNotDeclareIsRefused) {
    const struct {
        const char* command;
        const char* args;
        const char* unknown;
        const char* expected;
    } cases[] = {
        {"set_stock", R"({"id": 1, "spools": 2, "refills": 0, "refils": 3})", "refils", "`id`, `spools`, `refills`"},
        {"get_spool_rows", R"({"sort": {"key": "name_en", "direction": "asc"}, "offset": 0, "limit": 5, "group": true})",
         "group", "`sort`, `filter`, `grouped`, `expanded`, `offset`, `limit`, `place`, `group_by`"},
        {"get_journal", R"({"spool": 1})", "spool", "`spool_id`, `kinds`, `limit`, `before_id`"},
        {"get_prints", R"({"limit": 2, "project": 1})", "project",
         "`from`, `to`, `spool_id`, `project_id`, `limit`, `before_id`"},
        {"get_usage_stats", R"({"from": "2025-01-01", "to": "2025-01-31", "bucket": "day", "material": "PLA"})",
         "material", "`from`, `to`, `bucket`"},
        {"import_spools", R"({"path": "/nowhere/x.csv", "dry_run": false, "dryrun": true})", "dryrun",
         "`path`, `format`, `dry_run`"},
    };
    const auto before = spools_rows(app);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        auto answer = dispatch(c.command, c.args, app);
        ASSERT_FALSE(answer) << *answer;
        EXPECT_EQ(answer.error(), fmt::format("invalid args `{0}` for command `{1}`: unknown field `{0}`, expected one of {2}",
                                              c.unknown, c.command, c.expected));
        EXPECT_EQ(spools_rows(app), before);
    }
}

// The declared keys keep their order and their faults: the first key that
// cannot be decoded is named, before any unknown key.
TEST_F(DeclaredArgumentsTest, TheFirstFaultyDeclaredKeyIsNamedBeforeAnUnknownOne) {
    auto answer = dispatch("set_stock", R"({"extra": 1, "spools": -1})", app);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "invalid args `id` for command `set_stock`: missing field `id`");
    answer = dispatch("set_stock", R"({"extra": 1, "id": 1, "spools": -1, "refills": 0})", app);
    ASSERT_FALSE(answer);
    EXPECT_NE(answer.error().find("invalid args `spools` for command `set_stock`"), std::string::npos) << answer.error();
}

}  // namespace
}  // namespace trolvin::testing
