#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>

#include <string>
#include <vector>

#include "testing/first_layout.h"
#include "testing/spool_test_support.h"

// A start-up stopped by a failed migration leaves the file as it was: the
// spool commands answer on that older layout, a column no step has added yet
// reading as its default.
namespace trolvin::testing {
namespace {

// A leftover table of the name the renamed templates take makes the
// conversion step fail, so the whole layout step is rolled back.
constexpr char kBlockedRename[] = "CREATE TABLE filament_templates_old (id INTEGER PRIMARY KEY);";

class OlderLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        {
            std::filesystem::create_directories(app.db_path().parent_path());
            SQLite::Database db(app.db_path().string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            db.exec(kV1Layout);
            db.exec(kBlockedRename);
        }
        std::expected<void, std::string> started;
        capture_output([&] { started = init_database(app); });
        ASSERT_FALSE(started) << "the migration was meant to fail";
        ASSERT_TRUE(started.error().starts_with("Rename old table failed: ")) << started.error();
    }

    Json ok(std::string_view command, const Json& args = Json::object()) {
        auto answer = call(app, command, args);
        EXPECT_TRUE(answer) << command << ": " << answer.error();
        return answer.value_or(Json());
    }

    TestAppContext app;
};

TEST_F(OlderLayoutTest, TheStoredSpoolReadsWithTheDefaultsOfTheColumnsItLacks) {
    const Json stored = {{"id", 1},          {"manufacturer", "Acme"}, {"name_en", "Galaxy Black"},
                         {"name_de", nullptr}, {"type", "PLA"},         {"color", "#000000"},
                         {"color_name_en", ""}, {"color_name_de", ""},  {"color_code", nullptr},
                         {"colors", Json::array()}, {"diameter", 1.75}, {"weight_total", 1000},
                         {"weight_empty", 200},   {"weight_remaining", 500}, {"location", "Regal"},
                         {"in_stock_spools", 0},  {"in_stock_refills", 0}, {"price", nullptr},
                         {"purchase_date", nullptr}};
    EXPECT_EQ(ok("get_spools"), Json::array({stored}));
    EXPECT_EQ(ok("get_spool", {{"id", 1}}), stored);
}

TEST_F(OlderLayoutTest, EverySpoolCommandAnswersAndStoresWhatTheLayoutHolds) {
    Json sent = sample_spool();
    const Json created = ok("save_spool", {{"spool", sent}});
    ASSERT_TRUE(created.contains("id")) << created.dump();
    const auto id = created["id"].get<std::uint64_t>();
    Json changed = created;
    changed["location"] = "Keller";
    const std::vector<std::pair<std::string, Json>> commands = {
        {"save_spool", {{"spool", changed}}},
        {"save_spool", {{"spool", changed}, {"base", created}}},
        {"set_stock", {{"id", id}, {"spools", 2}, {"refills", 1}}},
        {"set_remaining", {{"id", id}, {"grams", 400}}},
        {"weigh_spool", {{"id", id}, {"gross", 700.25}}},
        {"duplicate_spool", {{"id", id}}},
        {"delete_spool", {{"id", 1}}},
    };
    for (const auto& [command, args] : commands) {
        SCOPED_TRACE(command);
        ok(command, args);
    }

    // What the older layout has a column for is kept; the rest reads as its default.
    const Json listed = ok("get_spools");
    ASSERT_EQ(listed.size(), 2u) << listed.dump();
    const Json& saved = listed[0]["id"] == id ? listed[0] : listed[1];
    EXPECT_EQ(saved["location"], "Keller");
    EXPECT_EQ(saved["in_stock_spools"], 2);
    EXPECT_EQ(saved["weight_remaining"], 450);
    EXPECT_EQ(saved["price"], 24.99);
    EXPECT_EQ(saved["color_name_en"], "");
    EXPECT_EQ(saved["colors"], Json::array());
    EXPECT_EQ(saved["color_code"], nullptr);
}

}  // namespace
}  // namespace trolvin::testing
