#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/network/pair_link.h"
#include "testing/first_layout.h"
#include "testing/spool_test_support.h"
#include "testing/usage_test_support.h"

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

// Commands the page may call that never open the inventory file.
const std::set<std::string, std::less<>> kWithoutTheFile = {"greet", "get_monitor_service", "set_monitor_service"};

// How the page calls each command; they run in the order of the command
// table, which leaves the stored spool (id 1) to the commands after a write. A
// write to a table a later step adds is refused in words; every other call
// answers, a read of a table the file lacks with `answer`.
struct PageCall {
    std::string command;
    Json args = Json::object();
    std::string refused = {};
    Json answer = {};
};

std::string not_made_yet(std::string_view table) {
    return "Die Datenbank hat die Tabelle „" + std::string(table) +
           "“ noch nicht (die Aktualisierung beim Start ist gescheitert): nichts wurde gespeichert";
}

std::vector<PageCall> page_calls() {
    const Json view = {{"sort", {{"key", "manufacturer"}, {"direction", "asc"}}}, {"offset", 0}, {"limit", 50}};
    Json grouped = view;
    grouped["grouped"] = true;
    grouped["expanded"] = Json::array({"Acme|PLA||||#000000"});
    const Json print = print_of(Json::array({{{"spool_id", 1}, {"grams", 12.5}}}));
    Json stored_print = print;
    stored_print["id"] = 1;
    return {
        {"get_spools"},
        {"get_spool", Json{{"id", 1}}},
        {"get_spool_rows", grouped},
        {"get_inventory_summary"},
        {"get_change_token"},
        {"get_locations"},
        {"save_spool", Json{{"spool", sample_spool()}}},
        {"delete_spool", Json{{"id", 2}}},
        {"weigh_spool", Json{{"id", 1}, {"gross", 650}}},
        {"set_remaining", Json{{"id", 1}, {"grams", 420}}},
        {"get_journal", Json{{"spool_id", 1}}, "", Json::array()},
        {"record_print", Json{{"print", print}}, not_made_yet("prints")},
        {"update_print", Json{{"print", stored_print}}, not_made_yet("prints")},
        {"delete_print", Json{{"id", 1}}, not_made_yet("prints")},
        {"get_prints", Json::object(), "", Json::array()},
        {"get_usage_stats", Json{{"from", "2026-12-01"}, {"to", "2026-12-31"}, {"bucket", "day"}}, "", Json::array()},
        {"get_projects", Json::object(), "", Json::array()},
        {"save_project", Json{{"project", {{"name", "Regal"}}}}, not_made_yet("projects")},
        {"delete_project", Json{{"id", 1}}, not_made_yet("projects")},
        {"set_stock", Json{{"id", 1}, {"spools", 2}, {"refills", 1}}},
        {"duplicate_spool", Json{{"id", 1}}},
        {"set_min_stock", Json{{"key", "Acme|PLA||||#000000"}, {"min", 3}}, not_made_yet("restock_minimums")},
        {"get_min_stocks", Json::object(), "", Json::array()},
        {"get_restock_list", Json::object(), "", Json::array()},
        {"manual_migrate_json"},
        {"create_manual_backup"},
        {"get_backup_dir_path"},
        {"get_custom_templates", Json::object(), "", Json::array()},
        {"search_custom_templates", Json{{"query", "PLA"}}, "", Json::array()},
        {"save_custom_template", Json{{"template", {{"manufacturer", "Bambu Lab"}, {"name", "PLA Basic"}, {"color_name_en", "Jade White"},
                                        {"color_name_de", ""}, {"color", "#FF0000"}, {"material", "PLA Basic"},
                                        {"diameter", 1.75}, {"empty_weight", 200}, {"initial_weight", 750}}}},
         // The catalogue's tables are the first release's: its refusal keeps SQLite's words.
         "no such table: filament_products"},
        {"delete_custom_template", Json{{"id", 1}}, "Template nicht gefunden"},
        {"save_printer", Json{{"printer", {{"name", "X1C"}, {"kind", "bambu"}, {"host", "192.0.2.7"},
                                           {"serial", "01S00A000000001"}}}},
         not_made_yet("printers")},
        // With the id of a stored printer, so that nothing is sent anywhere.
        {"test_printer", Json{{"printer", {{"id", 1}, {"name", "X1C"}, {"kind", "bambu"}, {"host", "127.0.0.1"},
                                           {"serial", "01S00A000000001"}}}},
         "Drucker 1 nicht gefunden"},
        {"get_printers", Json::object(), "", Json::array()},
        {"delete_printer", Json{{"id", 1}}, not_made_yet("printers")},
        {"set_slot_spool", Json{{"printer_id", 1}, {"slot", 0}, {"spool_id", 1}}, not_made_yet("printers")},
        {"accept_printer_certificate", Json{{"id", 1}}, not_made_yet("printers")},
        {"create_spool_from_tray", Json{{"printer_id", 1}, {"slot", 0}}, not_made_yet("printers")},
        {"list_backups"},
        {"restore_backup", Json{{"file", "trolvin_2026-12-01_120000.db"}},
         "Keine Sicherung „trolvin_2026-12-01_120000.db“ im Backup-Ordner"},
        {"create_device_token", Json{{"name", "Telefon"}, {"access", "read"}}, not_made_yet("device_tokens")},
        {"get_device_tokens", Json::object(), "", Json::array()},
        {"revoke_device_token", Json{{"id", 1}}, not_made_yet("device_tokens")},
        {"get_network_sharing", Json::object(), "", Json{{"enabled", false}, {"address", origin_of(first_serving_address())}, {"fingerprint", nullptr}}},
        {"set_network_sharing", Json{{"enabled", false}}, not_made_yet("sharing_state")},
    };
}

// Every command of the page, on the file a failed start-up left: a new command
// the page may call fails here until it answers on an older layout too.
TEST_F(OlderLayoutTest, EveryCommandThePageCallsAnswersOnTheOlderLayout) {
    const auto calls = page_calls();
    for (const CommandEntry& entry : command_table()) {
        if (!entry.page_may_call || kWithoutTheFile.contains(entry.name)) continue;
        SCOPED_TRACE(std::string(entry.name));
        const auto found =
            std::ranges::find_if(calls, [&](const PageCall& c) { return c.command == entry.name; });
        if (found == calls.end()) {
            ADD_FAILURE() << "no call on the older layout for " << entry.name;
            continue;
        }
        const auto& [command, args, refused, expected] = *found;
        std::expected<Json, std::string> answer;
        capture_output([&] { answer = call(app, entry.name, args); });
        if (!answer) {
            EXPECT_EQ(answer.error(), refused);
        } else {
            EXPECT_TRUE(refused.empty()) << "answered " << answer->dump() << " instead of: " << refused;
            if (!expected.is_null()) {
                EXPECT_EQ(*answer, expected);
            }
        }
    }
}

// A refused write of a table the file lacks leaves the spools as they were:
// what it would have taken from a spool stays on it.
TEST_F(OlderLayoutTest, ARefusedWriteLeavesTheSpoolsAsTheyWere) {
    const auto before = table_rows(app, "spools");
    for (const PageCall& c : page_calls()) {
        if (c.refused.empty()) continue;
        SCOPED_TRACE(c.command);
        std::expected<Json, std::string> answer;
        capture_output([&] { answer = call(app, c.command, c.args); });
        EXPECT_FALSE(answer);
    }
    EXPECT_EQ(table_rows(app, "spools"), before);
}

// The material table's window and the filament key read the colour columns
// the file lacks as their defaults.
TEST_F(OlderLayoutTest, TheMaterialTableShowsTheSpoolWithTheDefaultsOfTheColumnsItLacks) {
    const Json sort = {{"key", "manufacturer"}, {"direction", "asc"}};
    const Json listed = ok("get_spool_rows", {{"sort", sort}, {"filter", "galaxy"}, {"offset", 0}, {"limit", 10}});
    ASSERT_EQ(listed["rows"].size(), 1u) << listed.dump();
    EXPECT_EQ(listed["rows"][0]["spool"]["name_en"], "Galaxy Black");
    EXPECT_EQ(listed["rows"][0]["spool"]["color_name_en"], "");

    const Json grouped = ok("get_spool_rows", {{"sort", sort}, {"grouped", true}, {"offset", 0}, {"limit", 10}});
    ASSERT_EQ(grouped["rows"].size(), 1u) << grouped.dump();
    EXPECT_EQ(grouped["rows"][0]["group"]["key"], "Acme|PLA||||#000000") << grouped.dump();
}

}  // namespace
}  // namespace trolvin::testing
