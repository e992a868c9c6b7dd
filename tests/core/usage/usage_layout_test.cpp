/*
 * Checks that init_schema brings databases with earlier layouts up to date without losing data,
 * and that running it again changes nothing. Each test builds the current layout, turns it back
 * into an earlier one with plain SQL, and adds rows as such a file would hold them. It then runs
 * init_schema again and looks at the result through the program's commands.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/usage_test_support.h"

namespace trolvin::testing {
namespace {

// A file of the build before the journal: the same layout without its tables.
TEST(UsageLayout, ADatabaseFromBeforeOpensWithNothingLost) {
    TestAppContext app;
    init_schema(app);
    {
        // The connection lives only in this block, so it is closed before init_schema works on the
        // same database.
        SQLite::Database db = open_db(app);
        db.exec("DROP TABLE journal_events; DROP TABLE prints; DROP TABLE print_usages; DROP TABLE projects");
        db.exec("INSERT INTO spools (manufacturer, name_en, material, color, diameter, weight_total, weight_empty, "
                "weight_remaining, location, price) VALUES ('Alt', 'PLA #1', 'PLA', '#000000', 1.75, 1000, 250, "
                "512.5, 'Keller', 20)");
    }
    const auto rows = spools_rows(app);
    init_schema(app);
    EXPECT_EQ(spools_rows(app), rows);

    // The row inserted above is the first spool, so its id is 1. It costs 20 / 1000 = 0.02 per
    // gram, which makes 0.25 for 12.5 g.
    const Json print = print_of({{{"spool_id", 1}, {"grams", 12.5}}});
    auto recorded = call(app, "record_print", {{"print", print}});
    ASSERT_TRUE(recorded) << recorded.error();
    EXPECT_DOUBLE_EQ((*recorded)["cost"].get<double>(), 12.5 * 0.02);
    auto journal = call(app, "get_journal");
    ASSERT_TRUE(journal) << journal.error();
    // Only the print's event is there: the upgrade invents no history for spools that are older
    // than the journal. The weight goes from 512.5 to 500.
    ASSERT_EQ(journal->size(), 1u);
    EXPECT_EQ((*journal)[0]["weight_after"], 500.0);
    SQLite::Database db = open_db(app);
    EXPECT_EQ(journal_mismatch(db), "");

    // A second start finds every table and index in place.
    const auto layout = [&] {
        // Sorted by name, so two snapshots can be compared whatever order the tables and indexes
        // were created in.
        std::vector<std::string> names;
        SQLite::Statement query(db, "SELECT name FROM sqlite_master ORDER BY name");
        while (query.executeStep()) names.push_back(query.getColumn(0).getString());
        return names;
    };
    const auto before = layout();
    for (const char* name : {"journal_events", "prints", "print_usages", "projects", "idx_journal_spool",
                             "idx_prints_printed_at", "idx_usages_print", "idx_usages_spool", "idx_usages_printed_at"}) {
        EXPECT_NE(std::find(before.begin(), before.end(), name), before.end()) << name;
    }
    init_schema(app);
    EXPECT_EQ(layout(), before);
}

// Before a duration could be unknown, every print had one in `duration_s`.
TEST(UsageLayout, DurationsOfAnEarlierFileAreKept) {
    TestAppContext app;
    init_schema(app);
    {
        SQLite::Database db = open_db(app);
        // The old column is NOT NULL and so can't express an unknown duration. That is why the
        // values have to move to another column, duration_seconds.
        db.exec("DROP TABLE prints");
        db.exec("CREATE TABLE prints (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, printed_at TEXT NOT NULL, "
                "duration_s INTEGER NOT NULL DEFAULT 0, status TEXT NOT NULL, notes TEXT NOT NULL DEFAULT '', "
                "project_id INTEGER, created_at DATETIME DEFAULT CURRENT_TIMESTAMP, "
                "updated_at DATETIME DEFAULT CURRENT_TIMESTAMP)");
        // The 0 of "Kurz" is a real stored value and must arrive as 0, not be taken for unknown.
        db.exec("INSERT INTO prints (name, printed_at, duration_s, status) VALUES ('Alt', '2026-10-01T10:00', 5400, 'done'), "
                "('Kurz', '2026-10-02T10:00', 0, 'failed')");
    }
    init_schema(app);
    auto prints = call(app, "get_prints");
    ASSERT_TRUE(prints) << prints.error();
    ASSERT_EQ(prints->size(), 2u);
    // The list is newest first, so "Kurz" of 2 October comes before "Alt".
    EXPECT_EQ((*prints)[0]["duration_s"], 0);
    EXPECT_EQ((*prints)[1]["duration_s"], 5400);
    // A second start copies nothing again: an unknown duration stays unknown.
    {
        SQLite::Database db = open_db(app);
        // If the copy ran on every start, "Kurz" would get its old 0 back in place of this null.
        db.exec("UPDATE prints SET duration_seconds = NULL WHERE name = 'Kurz'");
    }
    init_schema(app);
    prints = call(app, "get_prints");
    ASSERT_TRUE(prints) << prints.error();
    EXPECT_EQ((*prints)[0]["duration_s"], nullptr);
}

// A file of the build before printers: prints without the printer column, no
// printer tables. Its prints stay and answer no printer.
TEST(UsageLayout, ADatabaseFromBeforePrintersKeepsItsPrints) {
    TestAppContext app;
    init_schema(app);
    {
        SQLite::Database db = open_db(app);
        // Only what belongs to printers is removed. The rest of the prints table stays as it is,
        // so the insert below can still use duration_s.
        db.exec("DROP TABLE printers; DROP TABLE printer_slots; DROP TABLE printer_jobs; DROP TABLE spool_tags; "
                "DROP TABLE printer_state; ALTER TABLE prints DROP COLUMN printer_id");
        db.exec("INSERT INTO spools (manufacturer, name_en, material, color, diameter, weight_total, weight_empty, "
                "weight_remaining, location) VALUES ('Alt', 'PLA #1', 'PLA', '#000000', 1.75, 1000, 250, 500, 'Keller')");
        db.exec("INSERT INTO prints (name, printed_at, duration_s, status) VALUES ('Alt', '2026-12-01T10:00', 60, 'done')");
    }
    init_schema(app);
    auto prints = call(app, "get_prints");
    ASSERT_TRUE(prints) << prints.error();
    ASSERT_EQ(prints->size(), 1u);
    EXPECT_EQ((*prints)[0]["name"], "Alt");
    EXPECT_TRUE((*prints)[0]["printer_id"].is_null());
    auto printers = call(app, "get_printers");
    ASSERT_TRUE(printers) << printers.error();
    // An empty list rather than an error shows that the dropped table has been created again.
    EXPECT_EQ(*printers, Json::array());
}

}  // namespace
}  // namespace trolvin::testing
