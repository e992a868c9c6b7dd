/*
 * Imports small CSV files into an inventory built through the command table and compares the
 * answers and the journal with what the rows should have caused. Spools are saved first, a file is
 * written that names some of them by id, and the import runs either for real or as a preview. The
 * rows are built from the same sample values the spools were saved with, so a difference in the
 * journal comes from the cells a test changed on purpose.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/usage_test_support.h"

// What an import does to the journal, what its preview says about the spools
// it leaves alone, and that it reads and checks its file without the write lock.
namespace trolvin::testing {
namespace {

// Ends with its line break, so rows can be appended to it directly.
constexpr char kHeader[] =
    "id,manufacturer,name_en,name_de,type,color,color_name_en,color_name_de,color_code,colors,diameter,"
    "weight_total,weight_empty,weight_remaining,location,in_stock_spools,in_stock_refills,price,purchase_date\r\n";

class ImportJournalTest : public UsageTest {
protected:
    // The name is the same on each call and write_file truncates, so a new call replaces the file
    // of the one before. A path from an earlier call then leads to the new rows.
    std::filesystem::path write_csv(const std::string& rows) {
        const auto path = files.path() / "in.csv";
        write_file(path, std::string(kHeader) + rows);
        return path;
    }

    std::expected<Json, std::string> import(const std::filesystem::path& path, bool dry_run) {
        return call(app, "import_spools", {{"path", path.string()}, {"dry_run", dry_run}});
    }

    // Apart from the folder of `app`, so the CSV never lies beside the database.
    TempDir files;
};

// The sample spool (spool() of UsageTest) as a CSV row with `weight_remaining`, `location` and `in_stock_spools`.
std::string sample_row(std::uint64_t id, const std::string& remaining, const std::string& location,
                       const std::string& spools = "3") {
    // The colours are a JSON list inside one CSV cell: the cell is quoted because of the comma in
    // it, and each quote within is doubled. The location goes in unquoted, so it must hold no
    // comma, quote or line break.
    return std::to_string(id) + ",Bambu Lab,PLA Basic,PLA Basis,PLA,#FF0000,Red,Rot,10200,\"[\"\"#FF0000\"\",\"\"#00FF00\"\"]\","
           "1.75,1000.5,250.25," + remaining + "," + location + "," + spools + ",4294967295,24.99,2024-05-17\r\n";
}

TEST_F(ImportJournalTest, EveryChangeIsJournalledAsASaveAndTheJournalEndsAtTheWeight) {
    // Both start from the sample's place and stock of 3. The file then changes weight, place and
    // stock of the first and repeats the second as it is stored, while the row with id 0 stands
    // for a spool not stored yet.
    const auto changed = spool(730.125);
    const auto unchanged = spool(500);
    const auto path = write_csv(sample_row(changed, "612.5", "Trockenbox", "2") +
                                sample_row(unchanged, "500", "Regal 2 – oben") + sample_row(0, "1000", "Keller"));
    auto imported = import(path, false);
    ASSERT_TRUE(imported) << imported.error();
    EXPECT_EQ((*imported)["new"], 1);
    EXPECT_EQ((*imported)["updated"], 2);

    struct Expected {
        std::uint64_t spool_id;
        std::vector<std::string> kinds;  // newest first
        Json newest_details;
        double grams_delta_of_edit;
    };
    // The new spool takes the next id: after 1 and 2 in a fresh database it is 3.
    const std::uint64_t added = unchanged + 1;
    // One row of the file gives three events for the changed spool, one per kind of change, on top
    // of its creation. The weight change is 612.5 - 730.125 = -117.625 g.
    const std::vector<Expected> cases = {
        {changed, {"moved", "stock", "edited", "created"},
         {{"location", {{"old", "Regal 2 – oben"}, {"new", "Trockenbox"}}}}, 612.5 - 730.125},
        // A record equal to the stored one changes nothing to tell.
        {unchanged, {"created"}, Json::object(), 0},
        {added, {"created"}, Json::object(), 0},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.spool_id);
        const Json journal = ok("get_journal", {{"spool_id", c.spool_id}});
        std::vector<std::string> kinds;
        for (const Json& event : journal) kinds.push_back(event["kind"]);
        EXPECT_EQ(kinds, c.kinds);
        ASSERT_FALSE(journal.empty());
        EXPECT_EQ(journal[0]["details"], c.newest_details);
        EXPECT_EQ(journal[0]["weight_after"], remaining(c.spool_id));
        // Only the changed spool has more than two events. Counted from the newest, index 0 is the
        // move, 1 the stock and 2 the edit of the weight.
        if (kinds.size() > 2) {
            EXPECT_EQ(journal[2]["details"], (Json{{"weight_remaining", {{"old", 730.125}, {"new", 612.5}}}}));
            // An exact comparison works here because 612.5, 730.125 and their difference have
            // exact binary forms.
            EXPECT_EQ(journal[2]["grams_delta"], c.grams_delta_of_edit);
            EXPECT_EQ(journal[1]["details"], (Json{{"in_stock_spools", {{"old", 3}, {"new", 2}}}}));
        }
    }
    SQLite::Database db = open_db(app);
    EXPECT_EQ(journal_mismatch(db), "");
}

// Counts stored spools whose id has no row in the file. With four stored, a file naming one leaves
// 3. Adding rows with id 0 and id 99 still leaves 3, since neither matches a stored spool.
TEST_F(ImportJournalTest, APreviewCountsTheStoredSpoolsTheFileLeavesAlone) {
    std::vector<std::uint64_t> ids;
    for (double grams : {100.0, 200.0, 300.0, 400.0}) ids.push_back(spool(grams));
    const std::vector<std::pair<std::string, int>> cases = {
        {"", 4},
        {sample_row(ids[0], "100", "Keller"), 3},
        {sample_row(ids[0], "100", "Keller") + sample_row(0, "5", "Keller") + sample_row(99, "5", "Keller"), 3},
        {sample_row(ids[0], "1", "a") + sample_row(ids[1], "1", "a") + sample_row(ids[2], "1", "a") +
             sample_row(ids[3], "1", "a"),
         0},
    };
    for (const auto& [rows, left] : cases) {
        SCOPED_TRACE(rows);
        auto preview = import(write_csv(rows), true);
        ASSERT_TRUE(preview) << preview.error();
        EXPECT_EQ((*preview)["not_in_file"], left);
    }
    // The key comes last, after those the answer had before.
    auto text = dispatch("import_spools", Json{{"path", write_csv("").string()}, {"dry_run", true}}.dump(), app);
    ASSERT_TRUE(text) << text.error();
    std::vector<std::string> keys;
    // The order of the keys is what is checked, so the raw text goes through dispatch and
    // OrderedJson and not through call(), which answers a Json.
    const OrderedJson answer = OrderedJson::parse(*text);
    for (const auto& item : answer.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"new", "updated", "refused", "refused_total", "unknown_columns", "format",
                                              "not_in_file"}));
}

TEST_F(ImportJournalTest, TheFileIsReadAndCheckedWhileAnotherConnectionHoldsTheWriteLock) {
    const auto stored = spool(730.125);
    const auto path = write_csv(sample_row(stored, "612.5", "Keller") + sample_row(0, "5", "Keller"));
    SQLite::Database other = open_db(app);
    // IMMEDIATE takes the write lock at once instead of at the first write. Other connections can
    // still read, so the preview succeeds as long as it does not ask for that lock itself.
    other.exec("BEGIN IMMEDIATE");
    // Before, the preview waited out the busy timeout here and failed: "database is locked".
    auto preview = import(path, true);
    other.exec("ROLLBACK");
    ASSERT_TRUE(preview) << preview.error();
    // The row with id 0 counts as new, the one with the stored id as updated.
    EXPECT_EQ((*preview)["new"], 1);
    EXPECT_EQ((*preview)["updated"], 1);
}

}  // namespace
}  // namespace trolvin::testing
