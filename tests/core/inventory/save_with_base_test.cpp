#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/usage_test_support.h"

// A save that names the record as its sender read it (`base`) writes only what
// the sender changed: whatever another writer stored in between survives.
namespace trolvin::testing {
namespace {

class SaveWithBaseTest : public UsageTest {
protected:
    // A spool stored at 1000 g, as an editor loads it.
    Json loaded_spool() {
        Json sent = sample_spool();
        sent["weight_remaining"] = 1000;
        return ok("save_spool", {{"spool", sent}});
    }
};

// The kinds and details of a spool's events, oldest first.
std::vector<std::pair<std::string, Json>> event_kinds_and_details(const Json& journal) {
    std::vector<std::pair<std::string, Json>> out;
    for (auto it = journal.rbegin(); it != journal.rend(); ++it) out.emplace_back((*it)["kind"], (*it)["details"]);
    return out;
}

struct MeanwhileCase {
    const char* name;
    // What a second writer does to spool `id` after the editor loaded it.
    const char* command;
    Json (*args)(std::uint64_t id);
    // The key it changed and the value that must survive the editor's save.
    const char* key;
    Json survives;
    // The event the second writer's change wrote.
    const char* event;
};

TEST_F(SaveWithBaseTest, AChangeMadeMeanwhileSurvivesASaveOfAnotherField) {
    const std::vector<MeanwhileCase> cases = {
        {"set_remaining", "set_remaining", [](std::uint64_t id) { return Json{{"id", id}, {"grams", 400}}; },
         "weight_remaining", 400, "corrected"},
        // 250.25 g of the sample's empty spool on the scale as well.
        {"weigh_spool", "weigh_spool", [](std::uint64_t id) { return Json{{"id", id}, {"gross", 550.25}}; },
         "weight_remaining", 300, "weighed"},
        {"set_stock", "set_stock", [](std::uint64_t id) { return Json{{"id", id}, {"spools", 7}, {"refills", 2}}; },
         "in_stock_spools", 7, "stock"},
    };
    for (const MeanwhileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Json loaded = loaded_spool();
        const auto id = loaded["id"].get<std::uint64_t>();
        ok(c.command, c.args(id));

        Json edited = loaded;
        edited["location"] = "Trockenbox";
        const Json saved = ok("save_spool", {{"spool", edited}, {"base", loaded}});

        EXPECT_EQ(saved[c.key], c.survives);
        EXPECT_EQ(saved["location"], "Trockenbox");
        EXPECT_EQ(ok("get_spool", {{"id", id}}), saved);
        // The save changed the place alone: its one event says so and no more.
        const Json journal = ok("get_journal", {{"spool_id", id}});
        ASSERT_FALSE(journal.empty());
        EXPECT_EQ(journal[0]["kind"], "moved");
        EXPECT_EQ(journal[0]["details"], (Json{{"location", {{"old", "Regal 2 – oben"}, {"new", "Trockenbox"}}}}));
        EXPECT_EQ(journal[1]["kind"], c.event);
        SQLite::Database db = open_db(app);
        EXPECT_EQ(journal_mismatch(db), "");
    }
}

TEST_F(SaveWithBaseTest, AFieldChangedOnBothSidesTakesTheSavedValueAndTheJournalShowsBoth) {
    const Json loaded = loaded_spool();
    const auto id = loaded["id"].get<std::uint64_t>();
    ok("set_remaining", {{"id", id}, {"grams", 400}});

    Json edited = loaded;
    edited["weight_remaining"] = 900;
    edited["in_stock_refills"] = 1;
    EXPECT_EQ(ok("save_spool", {{"spool", edited}, {"base", loaded}})["weight_remaining"], 900);

    const auto events = event_kinds_and_details(ok("get_journal", {{"spool_id", id}}));
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[1].first, "corrected");
    EXPECT_EQ(events[2].first, "edited");
    EXPECT_EQ(events[2].second, (Json{{"weight_remaining", {{"old", 400}, {"new", 900}}}}));
    EXPECT_EQ(events[3].first, "stock");
    EXPECT_EQ(events[3].second, (Json{{"in_stock_refills", {{"old", 4294967295u}, {"new", 1}}}}));
    SQLite::Database db = open_db(app);
    EXPECT_EQ(journal_mismatch(db), "");
}

TEST_F(SaveWithBaseTest, WithoutBaseTheWholeRecordIsWrittenAsBefore) {
    const Json loaded = loaded_spool();
    ok("set_remaining", {{"id", loaded["id"]}, {"grams", 400}});

    Json edited = loaded;
    edited["location"] = "Trockenbox";
    EXPECT_EQ(ok("save_spool", {{"spool", edited}}), edited);
}

// Numbered as without base: the spool itself is among those counted.
TEST_F(SaveWithBaseTest, AClearedLabelWithBaseGetsTheAutomaticOne) {
    const Json loaded = ok("save_spool", {{"spool", sample_spool()}});
    Json edited = loaded;
    edited["name_en"] = "  ";
    EXPECT_EQ(ok("save_spool", {{"spool", edited}, {"base", loaded}})["name_en"], "PLA #2");
}

TEST_F(SaveWithBaseTest, ABaseThatDoesNotDecodeIsRefusedByKeyAndNothingIsWritten) {
    const Json loaded = ok("save_spool", {{"spool", sample_spool()}});
    Json edited = loaded;
    edited["location"] = "Trockenbox";
    const std::vector<std::pair<Json, std::string>> cases = {
        {Json::array(), "invalid args `base` for command `save_spool`: invalid type: "},
        {[&] {
             Json base = loaded;
             base.erase("manufacturer");
             return base;
         }(),
         "invalid args `base` for command `save_spool`: missing field `manufacturer`"},
    };
    for (const auto& [base, message] : cases) {
        SCOPED_TRACE(base.dump());
        auto refused = call(app, "save_spool", {{"spool", edited}, {"base", base}});
        ASSERT_FALSE(refused);
        EXPECT_TRUE(refused.error().starts_with(message)) << refused.error();
        EXPECT_EQ(ok("get_spool", {{"id", loaded["id"]}}), loaded);
    }
}

}  // namespace
}  // namespace trolvin::testing
