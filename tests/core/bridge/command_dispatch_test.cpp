/*
 * Checks how commands treat their JSON arguments. Bad arguments and unknown commands must fail
 * with an error that names the culprit and must leave the stored rows alone, while surplus keys do
 * no harm. The fixture saves one spool before each test, and the failure tests compare the rows
 * before and after the call. The table of bad arguments is passed to dispatch as raw JSON text, so
 * it can hold input that a Json object could not express.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bridge/command_table.h"
#include "core/inventory/spool_store.h"
#include "testing/spool_test_support.h"
#include "testing/test_support.h"

namespace trolvin::testing {
namespace {

// Starts each test with one stored spool, so that a command that ran by mistake has a row to
// change or delete.
class CommandDispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        init_schema(app);
        auto saved = call(app, "save_spool", {{"spool", sample_spool()}});
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its stored spool.
        ASSERT_TRUE(saved) << saved.error();
        stored_id = (*saved)["id"].get<std::uint64_t>();
    }

    TestAppContext app;
    std::uint64_t stored_id = 0;
};

// Sets one key of an otherwise valid spool, so a refusal can be traced to that one value.
Json spool_with(const std::string& key, const Json& value) {
    Json spool = sample_spool();
    spool[key] = value;
    return spool;
}

// The counterpart of spool_with: the spool is valid except for the one absent key.
Json spool_without(const std::string& key) {
    Json spool = sample_spool();
    spool.erase(key);
    return spool;
}

// One bad call: the command, its arguments as JSON text, and the pieces of text its error has to
// mention.
struct DecodingCase {
    std::string label;
    std::string command;
    std::string args_json;
    std::vector<std::string> named;  // texts the error must contain
};

// Most cases change one thing in a valid call. The stock limit is tested at its edge: 4294967296
// is 2^32, one more than the largest 32-bit unsigned value, 4294967295. The repeated "location" is
// written as raw text because a Json object keeps only one value per key.
std::vector<DecodingCase> decoding_cases() {
    const auto save = [](const Json& spool) { return Json{{"spool", spool}}.dump(); };
    return {
        {"missing required field", "save_spool", save(spool_without("manufacturer")),
         {"`spool`", "`save_spool`", "missing field `manufacturer`"}},
        {"number given as text", "save_spool", save(spool_with("diameter", "1.75")),
         {"`spool`", "`save_spool`", "`diameter`", "string \"1.75\""}},
        {"required text given null", "save_spool", save(spool_with("location", nullptr)),
         {"`spool`", "`save_spool`", "`location`", "null"}},
        {"optional text of wrong type", "save_spool", save(spool_with("name_de", 5)),
         {"`spool`", "`save_spool`", "`name_de`"}},
        {"colors null", "save_spool", save(spool_with("colors", nullptr)),
         {"`spool`", "`save_spool`", "`colors`", "null"}},
        {"colors holding a number", "save_spool", save(spool_with("colors", Json::array({"#FFFFFF", 3}))),
         {"`spool`", "`save_spool`", "`colors`"}},
        {"negative stock", "save_spool", save(spool_with("in_stock_spools", -1)),
         {"`spool`", "`save_spool`", "`in_stock_spools`", "-1"}},
        {"fractional stock", "save_spool", save(spool_with("in_stock_spools", 1.5)),
         {"`spool`", "`save_spool`", "`in_stock_spools`", "1.5"}},
        {"stock beyond u32", "save_spool", save(spool_with("in_stock_refills", 4294967296u)),
         {"`spool`", "`save_spool`", "`in_stock_refills`", "4294967296"}},
        {"negative spool id", "save_spool", save(spool_with("id", -3)), {"`spool`", "`save_spool`", "`id`"}},
        {"spool not an object", "save_spool", R"({"spool": [1, 2]})", {"`spool`", "`save_spool`"}},
        {"spool key missing", "save_spool", R"({"spools": {}})", {"`spool`", "`save_spool`", "missing"}},
        {"field given twice", "save_spool",
         R"({"spool": {"manufacturer": "A", "location": "x", "location": "y"}})",
         {"`save_spool`", "\"location\"", "duplicate"}},
        {"delete id negative", "delete_spool", R"({"id": -1})", {"`id`", "`delete_spool`"}},
        {"delete id fraction", "delete_spool", R"({"id": 1.5})", {"`id`", "`delete_spool`"}},
        {"delete id as text", "delete_spool", R"({"id": "7"})", {"`id`", "`delete_spool`", "\"7\""}},
        {"delete id missing", "delete_spool", R"({})", {"`id`", "`delete_spool`", "missing"}},
        {"greet name missing", "greet", R"({"nom": "Anna"})", {"`name`", "`greet`"}},
        {"stock negative", "set_stock", R"({"id": 1, "spools": -1, "refills": 0})", {"`spools`", "`set_stock`", "-1"}},
        {"stock fraction", "set_stock", R"({"id": 1, "spools": 1, "refills": 0.5})",
         {"`refills`", "`set_stock`", "0.5"}},
        {"stock count missing", "set_stock", R"({"id": 1, "spools": 2})", {"`refills`", "`set_stock`", "missing"}},
        {"stock id as text", "set_stock", R"({"id": "1", "spools": 2, "refills": 0})", {"`id`", "`set_stock`"}},
        {"duplicate id negative", "duplicate_spool", R"({"id": -1})", {"`id`", "`duplicate_spool`"}},
        {"duplicate id missing", "duplicate_spool", R"({})", {"`id`", "`duplicate_spool`", "missing"}},
        {"minimum key missing", "set_min_stock", R"({"min": 2})", {"`key`", "`set_min_stock`", "missing"}},
        {"minimum key a number", "set_min_stock", R"({"key": 5, "min": 2})", {"`key`", "`set_min_stock`"}},
        {"minimum negative", "set_min_stock", R"({"key": "a", "min": -2})", {"`min`", "`set_min_stock`", "-2"}},
    };
}

// The row count is checked first: with an empty table, the comparison in the loop could not notice
// a wrongful change to an existing row.
TEST_F(CommandDispatchTest, BadArgumentsFailNamingKeyAndCommandAndWriteNothing) {
    const auto before = spools_rows(app);
    ASSERT_EQ(before.size(), 1u);
    for (const DecodingCase& c : decoding_cases()) {
        SCOPED_TRACE(c.label);
        auto answer = dispatch(c.command, c.args_json, app);
        ASSERT_FALSE(answer) << "answered " << *answer;
        for (const std::string& text : c.named) EXPECT_NE(answer.error().find(text), std::string::npos) << answer.error();
        // Compared inside the loop, so the trace label names the very case that wrote something.
        EXPECT_EQ(spools_rows(app), before);
    }
}

TEST_F(CommandDispatchTest, UnknownCommandFailsAndRunsNothing) {
    const auto before = spools_rows(app);
    // The arguments are well formed, so the unknown name is the only reason to fail.
    auto answer = dispatch("drop_all_spools", R"({"id": 1})", app);
    ASSERT_FALSE(answer);
    EXPECT_NE(answer.error().find("drop_all_spools"), std::string::npos) << answer.error();
    EXPECT_EQ(spools_rows(app), before);
}

// The id 7 belongs to no stored spool here. The exact error text shows that the id was decoded and
// the command itself ran and found nothing; the second call then removes the fixture's row and
// answers null.
TEST_F(CommandDispatchTest, DeleteWithWholeIdRuns) {
    auto missing = call(app, "delete_spool", {{"id", 7}});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "Spool ID nicht gefunden");

    auto deleted = call(app, "delete_spool", {{"id", stored_id}});
    ASSERT_TRUE(deleted) << deleted.error();
    EXPECT_TRUE(deleted->is_null());
    EXPECT_TRUE(spools_rows(app).empty());
}

// Surplus keys are tried both inside the spool and beside it, among the top-level arguments.
TEST_F(CommandDispatchTest, ExtraKeysAreIgnored) {
    Json spool = sample_spool();
    spool["comment"] = "not a field";
    spool["weight_unit"] = Json::array({1, 2});
    auto saved = call(app, "save_spool", {{"spool", spool}, {"dry_run", true}});
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_FALSE(saved->contains("comment"));
    // The expected answer comes from the sample without the surplus keys. Its id is copied from
    // the real answer, because saving assigns it.
    Json expected = to_answer(*decode_spool(sample_spool()));
    expected["id"] = (*saved)["id"];
    EXPECT_EQ(*saved, expected);

    auto listed = call(app, "get_spools", {{"filter", "PLA"}});
    ASSERT_TRUE(listed) << listed.error();
    // Two rows: the fixture's spool and the one just saved. So `dry_run` did not hold back the
    // save, and `filter` did not shorten the list.
    EXPECT_EQ(listed->size(), 2u);

    auto greeting = call(app, "greet", {{"name", "Anna"}, {"loud", true}});
    ASSERT_TRUE(greeting) << greeting.error();
    EXPECT_EQ(*greeting, Json(greet("Anna")));
}

}  // namespace
}  // namespace trolvin::testing
