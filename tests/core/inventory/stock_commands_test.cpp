/*
 * Runs set_stock and duplicate_spool through call() on an app with a new schema and checks the
 * answer, the get_spools listing, the table rows and the journal. The JSON that save_ok returns
 * for a stored spool is the baseline: a test copies it, changes the fields the command may touch
 * and compares whole objects, so a change to another field fails too. SetUp has to create the
 * schema before the first command, and GoogleTest builds a new fixture, with its own app, for each
 * test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testing/spool_test_support.h"
#include "testing/test_support.h"

namespace trolvin::testing {
namespace {

class StockCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { init_schema(app); }

    // Asks for the whole list again, so a test sees what was stored and not just what a command
    // answered. A failed call becomes an empty array and ends in the same "not listed" failure as
    // an unknown id; the null returned then also fails the caller's comparison.
    Json listed(std::uint64_t id) {
        auto list = call(app, "get_spools");
        EXPECT_TRUE(list) << list.error();
        for (const Json& spool : list.value_or(Json::array())) {
            if (spool["id"] == id) return spool;
        }
        ADD_FAILURE() << "spool " << id << " not listed";
        return Json();
    }

    TestAppContext app;
};

TEST_F(StockCommandsTest, SetStockStoresBothCountsAndNothingElse) {
    const Json target = save_ok(app, sample_spool());
    // Stocked 2/2, unlike the 0/7 set below, so an update that reached other rows would show here.
    const Json neighbour = save_ok(app, sample_spool_stocked(2, 2));
    const auto id = target["id"].get<std::uint64_t>();

    // Zero is a count like any other and has to be stored. The two numbers differ, so swapped
    // counts would be noticed.
    auto answer = call(app, "set_stock", {{"id", id}, {"spools", 0}, {"refills", 7}});
    ASSERT_TRUE(answer) << answer.error();

    Json expected = target;
    expected["in_stock_spools"] = 0;
    expected["in_stock_refills"] = 7;
    EXPECT_EQ(*answer, expected);
    EXPECT_EQ(listed(id), expected);
    EXPECT_EQ(listed(neighbour["id"].get<std::uint64_t>()), neighbour);
}

TEST_F(StockCommandsTest, SpoolsThatDoNotExistAreRefusedAndNothingChanges) {
    save_ok(app, sample_spool());
    const auto before = spools_rows(app);
    // 1 << 63 is one above the largest signed 64-bit integer, the widest SQLite stores, so it must
    // be refused and not wrapped to a negative id.
    for (const std::uint64_t id : {std::uint64_t{0}, std::uint64_t{999}, std::uint64_t{1} << 63}) {
        SCOPED_TRACE(id);
        auto stocked = call(app, "set_stock", {{"id", id}, {"spools", 1}, {"refills", 1}});
        ASSERT_FALSE(stocked);
        EXPECT_EQ(stocked.error(), "Spool ID nicht gefunden");
        auto copied = call(app, "duplicate_spool", {{"id", id}});
        ASSERT_FALSE(copied);
        EXPECT_EQ(copied.error(), "Spool ID nicht gefunden");
        // Compared after both refusals and within the loop, so a stray row or count is reported
        // with the id that caused it.
        EXPECT_EQ(spools_rows(app), before);
    }
}

TEST_F(StockCommandsTest, DuplicateIsAFullSpoolOfTheSameFilamentWithItsOwnLabel) {
    Json original = sample_spool();
    // Partly used, so a copy that took over the remaining weight could be told from a full one.
    original["weight_remaining"] = 120;
    const Json stored = save_ok(app, original);
    save_ok(app, sample_spool_stocked(0, 1));  // a second PLA spool: the copy is the third

    auto copy = call(app, "duplicate_spool", {{"id", stored["id"]}});
    ASSERT_TRUE(copy) << copy.error();

    EXPECT_NE((*copy)["id"], stored["id"]);
    // What is not overwritten below must be carried over from the original unchanged.
    Json expected = stored;
    expected["id"] = (*copy)["id"];
    expected["name_en"] = "PLA #3";
    expected["name_de"] = nullptr;
    expected["weight_remaining"] = stored["weight_total"];
    expected["in_stock_spools"] = 0;  // the original holds refills
    expected["in_stock_refills"] = 1;
    EXPECT_EQ(*copy, expected);
    EXPECT_EQ(listed((*copy)["id"].get<std::uint64_t>()), expected);
    EXPECT_EQ(listed(stored["id"].get<std::uint64_t>()), stored);
}

TEST_F(StockCommandsTest, DuplicateHoldsOneOfTheOriginalsKind) {
    struct Case {
        std::uint32_t spools, refills, copy_spools, copy_refills;
    };
    // Refills decide: with at least one the copy is a refill, otherwise a spool. So 2/5 gives 0/1,
    // and 0/0, where nothing is in stock, gives 1/0.
    for (const Case c : {Case{3, 0, 1, 0}, Case{0, 0, 1, 0}, Case{0, 2, 0, 1}, Case{2, 5, 0, 1}}) {
        SCOPED_TRACE(::testing::Message() << c.spools << "/" << c.refills);
        const Json stored = save_ok(app, sample_spool_stocked(c.spools, c.refills));
        auto copy = call(app, "duplicate_spool", {{"id", stored["id"]}});
        ASSERT_TRUE(copy) << copy.error();
        EXPECT_EQ((*copy)["in_stock_spools"], c.copy_spools);
        EXPECT_EQ((*copy)["in_stock_refills"], c.copy_refills);
    }
}

// A stock change and a copy are journal events, written with the change.
TEST_F(StockCommandsTest, SetStockAndDuplicateWriteTheirJournalEvents) {
    const Json target = save_ok(app, sample_spool());
    const auto id = target["id"].get<std::uint64_t>();
    const auto spools_before = target["in_stock_spools"].get<std::uint32_t>();
    // One more than before, so this count really changes and the event has distinct old and new
    // values.
    ASSERT_TRUE(call(app, "set_stock", {{"id", id}, {"spools", spools_before + 1}, {"refills", 2}}));
    auto copy = call(app, "duplicate_spool", {{"id", id}});
    ASSERT_TRUE(copy) << copy.error();

    // The one event asked for must be the stock change, the last thing done to this spool; the
    // copy's event belongs to the copy's own id.
    auto events = call(app, "get_journal", {{"spool_id", id}, {"limit", 1}});
    ASSERT_TRUE(events) << events.error();
    ASSERT_EQ(events->size(), 1u);
    const Json& stock = (*events)[0];
    EXPECT_EQ(stock["kind"], "stock");
    Json details;
    details["in_stock_spools"] = {{"old", spools_before}, {"new", spools_before + 1}};
    details["in_stock_refills"] = {{"old", target["in_stock_refills"]}, {"new", 2}};
    EXPECT_EQ(stock["details"], details);

    // Without a limit, so the size check shows that the copy's first stock is part of its creation
    // and no second event.
    auto created = call(app, "get_journal", {{"spool_id", (*copy)["id"]}});
    ASSERT_TRUE(created) << created.error();
    ASSERT_EQ(created->size(), 1u);
    EXPECT_EQ((*created)[0]["kind"], "created");
    EXPECT_EQ((*created)[0]["weight_after"], (*copy)["weight_remaining"]);
}

}  // namespace
}  // namespace trolvin::testing
