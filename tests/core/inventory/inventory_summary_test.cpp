#include <SQLiteCpp/Backup.h>
#include <sqlite3.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "testing/spool_test_support.h"
#include "testing/test_support.h"

namespace trolvin::testing {
namespace {

class InventorySummaryTest : public ::testing::Test {
protected:
    void SetUp() override { init_schema(app); }

    Json summary() {
        auto answer = call(app, "get_inventory_summary");
        EXPECT_TRUE(answer) << answer.error();
        return answer.value_or(Json());
    }

    Json token() {
        auto answer = call(app, "get_change_token");
        EXPECT_TRUE(answer) << answer.error();
        return answer.value_or(Json());
    }

    void save_with_remaining(double grams) {
        Json spool = sample_spool();
        spool["weight_remaining"] = grams;
        auto saved = call(app, "save_spool", {{"spool", spool}});
        ASSERT_TRUE(saved) << saved.error();
    }

    TestAppContext app;
};

// The same counts the dashboard drew from the whole list: records, and those
// with a number of grams left below 50.
TEST_F(InventorySummaryTest, CountsRecordsAndTheNearlyEmptyOnes) {
    EXPECT_EQ(summary()["spools"], 0);
    EXPECT_EQ(summary()["nearly_empty"], 0);
    for (double grams : {49.9, 50.0, 0.0, -12.0, 1000.0, 50.01}) save_with_remaining(grams);
    const Json numbers = summary();
    EXPECT_EQ(numbers["spools"], 6);
    EXPECT_EQ(numbers["nearly_empty"], 3);
    EXPECT_EQ(numbers["change_token"], token());
}

// What stands on the shelf besides the records: full spools and refills, over
// every record, as the restock list counts them.
TEST_F(InventorySummaryTest, CountsTheFullSpoolsAndRefillsInStock) {
    EXPECT_EQ(summary()["on_shelf"], 0);
    const std::pair<std::uint32_t, std::uint32_t> records[] = {{3, 0}, {0, 2}, {1, 1}, {0, 0}};
    for (const auto& [spools, refills] : records) {
        ASSERT_TRUE(call(app, "save_spool", {{"spool", sample_spool_stocked(spools, refills)}}));
    }
    const Json numbers = summary();
    EXPECT_EQ(numbers["spools"], 4);
    EXPECT_EQ(numbers["on_shelf"], 7);
    // The keys the answer had keep their place; the new one comes last.
    auto text = dispatch("get_inventory_summary", "{}", app);
    ASSERT_TRUE(text) << text.error();
    EXPECT_TRUE(text->starts_with(R"({"spools":4,"nearly_empty":0,"change_token":)")) << *text;
    EXPECT_TRUE(text->ends_with(R"(,"on_shelf":7})")) << *text;
}

// A weight the answer sends as null is no number for the page either.
TEST_F(InventorySummaryTest, AWeightThatIsNoFiniteNumberIsNotNearlyEmpty) {
    save_with_remaining(10);
    SQLite::Database db = open_db(app);
    db.exec("UPDATE spools SET weight_remaining = -9e999");
    EXPECT_EQ(summary()["spools"], 1);
    EXPECT_EQ(summary()["nearly_empty"], 0);
    // Nor is a value of another type that a foreign program wrote.
    for (const char* value : {"'leer'", "'5 g'", "x'05'", "''"}) {
        SCOPED_TRACE(value);
        db.exec(std::string("UPDATE spools SET weight_remaining = ") + value);
        EXPECT_EQ(summary()["nearly_empty"], 0);
    }
}

TEST_F(InventorySummaryTest, TheChangeTokenMovesWithEveryChangeAndOnlyThen) {
    const Json before = token();
    ASSERT_TRUE(before.is_string()) << before.dump();
    ASSERT_TRUE(call(app, "get_spools"));
    EXPECT_EQ(token(), before) << "reading changed the token";
    save_with_remaining(500);
    const Json after_save = token();
    EXPECT_NE(after_save, before);
    ASSERT_TRUE(call(app, "delete_spool", {{"id", 1}}));
    EXPECT_NE(token(), after_save);
}

// A restored backup brings its own first page, and with it an older counter,
// which may be the very number the page saw last.
TEST_F(InventorySummaryTest, ARestoredOlderCopyGivesANewTokenEvenWhenItsCounterRepeats) {
    save_with_remaining(500);
    const std::string older = (app.data_dir() / "older.db").string();
    {
        SQLite::Database live = open_db(app);
        live.exec("VACUUM INTO '" + older + "'");
    }
    save_with_remaining(600);
    const Json seen = token();
    {
        SQLite::Database source(older, SQLite::OPEN_READONLY);
        SQLite::Database live = open_db(app);
        SQLite::Backup restore(live, source);
        ASSERT_EQ(restore.executeStep(-1), SQLITE_DONE);
    }
    EXPECT_EQ(summary()["spools"], 1);
    EXPECT_NE(token(), seen);
}

}  // namespace
}  // namespace trolvin::testing
