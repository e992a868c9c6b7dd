/*
 * Checks the full-text index over the filament catalogue and the search that reads it, including
 * the fallback for a database without the index table. The fixture seeds a new app for each test;
 * the tests then change rows through SQL or save templates through the command, and read back
 * through search_templates. A search answers in two parts, custom matches first and system matches
 * after them. Expected counts build on 242 seeded variants, 38 of which match "pla basic".
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/catalogue/catalogue_sync.h"
#include "core/catalogue/search_index.h"
#include "testing/catalogue_test_support.h"

namespace trolvin::testing {
namespace {

class SearchIndexTest : public ::testing::Test {
protected:
    void SetUp() override { init_ok(app); }

    std::vector<TemplateListItem> search(std::string_view query, std::optional<std::int64_t> limit = std::nullopt) {
        auto db = open_db(app);
        auto found = search_templates(db, query, limit);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and need
        // a void function. The streamed error() is evaluated only on failure, when found holds no
        // value.
        EXPECT_TRUE(found) << found.error();
        return found ? *found : std::vector<TemplateListItem>{};
    }

    void save(const Json& item) {
        auto saved = call(app, "save_custom_template", Json{{"template", item}});
        ASSERT_TRUE(saved) << saved.error();
    }

    static std::map<std::string, int> count_by_name(const std::vector<TemplateListItem>& items) {
        std::map<std::string, int> counts;
        for (const auto& item : items) ++counts[item.name];
        return counts;
    }

    TestAppContext app;
};

TEST_F(SearchIndexTest, StalenessFollowsRowCountAndStoredHash) {
    auto db = open_db(app);
    const std::string hash = query_text(db, "SELECT value FROM seed_state WHERE key = 'fts_index_hash'");
    EXPECT_FALSE(search_index_is_stale(db, hash));
    EXPECT_TRUE(search_index_is_stale(db, "another bundle"));
    // Without its stored hash even a filled index is stale. Putting the hash back afterwards
    // leaves the missing rows as the sole cause in the last check.
    db.exec("DELETE FROM seed_state WHERE key = 'fts_index_hash'");
    EXPECT_TRUE(search_index_is_stale(db, hash));
    db.exec("INSERT INTO seed_state (key, value) VALUES ('fts_index_hash', '" + hash + "')");
    db.exec("DELETE FROM filament_search");
    EXPECT_TRUE(search_index_is_stale(db, hash));  // empty, although the hash matches
}

TEST_F(SearchIndexTest, EmptyIndexIsRebuiltAtTheNextStartWithUnchangedSeeds) {
    {
        // The block ends db's lifetime before init_ok starts the app again on the same data.
        auto db = open_db(app);
        db.exec("DELETE FROM filament_search");
    }
    const CapturedOutput out = init_ok(app);
    // One contiguous string, so the order of the messages counts: the seed sync is skipped, yet
    // the index is still checked and rebuilt.
    const std::string expected = "✅ Seeds unchanged, skipping sync\n🔄 FTS index needs rebuild (empty or stale)\n"
                                 "🔄 Rebuilding search index...\n✅ Search index rebuilt: 242 entries\n"
                                 "✅ FTS index rebuilt and hash updated\n";
    EXPECT_NE(out.out.find(expected), std::string::npos) << out.out;
    auto db = open_db(app);
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM filament_search"), 242);
}

TEST_F(SearchIndexTest, IndexHoldsOnlyUncustomisedSystemVariants) {
    save(custom_template("Mein PLA", "Rot"));
    auto db = open_db(app);
    db.exec("UPDATE filament_variants SET is_customized = 1 WHERE color_name_en = 'Jade White'");
    db.exec("UPDATE filament_variants SET deprecated = 1 WHERE color_name_en = 'Bronze'");
    db.exec("UPDATE filament_products SET deprecated = 1 WHERE material = 'PVA'");
    ASSERT_TRUE(rebuild_search_index(db));
    // The saved template is not among the 242. The customised colour, the deprecated variant and
    // the deprecated product take one row each, leaving 239.
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM filament_search"), 242 - 1 - 1 - 1);
    // The middle column contains a space itself: product_key is "Bambu Lab|pla_basic|PLA
    // Basic|1.75", between the diameter and the variant_key "black".
    EXPECT_EQ(query_text(db, "SELECT diameter || ' ' || product_key || ' ' || variant_key FROM filament_search "
                             "WHERE color_name_en = 'Black' AND material = 'PLA Basic'"),
              "1.75 Bambu Lab|pla_basic|PLA Basic|1.75 black");
}

TEST_F(SearchIndexTest, TwoWordsFindEveryVariantHoldingBoth) {
    const auto found = search("pla basic");
    EXPECT_EQ(count_by_name(found), (std::map<std::string, int>{{"PLA Basic", 30}, {"PLA Basic Gradient", 8}}));
    EXPECT_EQ(found.front().name, "PLA Basic");
    EXPECT_EQ(found.front().color_name_en, "Bambu Green");  // sorted by English colour name
    EXPECT_EQ(found[1].color_name_en, "Beige");
}

TEST_F(SearchIndexTest, CustomMatchesComeFirstAndAreNotRepeated) {
    save(custom_template("PLA Basic", "Zinnober"));
    {
        // Customised after the index was built: still in the index, but only listed once.
        auto db = open_db(app);
        db.exec("UPDATE filament_variants SET is_customized = 1 WHERE color_name_en = 'Jade White' "
                "AND product_id = (SELECT id FROM filament_products WHERE material = 'PLA Basic')");
    }
    const auto found = search("pla basic");
    // Jade White moves from the system part to the custom part, so 37 + 2 gives 39; listing it
    // twice would give 40.
    ASSERT_EQ(found.size(), 39u);
    EXPECT_EQ(found[0].color_name_en, "Jade White");  // custom part, sorted: Jade White before Zinnober
    EXPECT_EQ(found[1].color_name_en, "Zinnober");
    EXPECT_FALSE(found[1].is_system);
    int jade = 0;
    for (const auto& item : found) jade += item.color_name_en == "Jade White" && item.name == "PLA Basic";
    EXPECT_EQ(jade, 1);
}

TEST_F(SearchIndexTest, LimitAppliesToEachPart) {
    for (const char* colour : {"A1", "A2", "A3", "A4", "A5", "A6", "A7"}) save(custom_template("PLA Basic", colour));
    const auto found = search("pla basic", 5);
    // Seven custom and 38 system matches are each cut to 5, so a limit of 5 can return 10 items.
    ASSERT_EQ(found.size(), 10u);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(found[i].is_system);
    for (int i = 5; i < 10; ++i) EXPECT_TRUE(found[i].is_system);
    EXPECT_EQ(search("pla basic", -1).size(), 7u + 38u);  // a negative limit is no limit
}

TEST_F(SearchIndexTest, QueriesFts5CannotReadStillAnswerTheCustomPart) {
    save(custom_template("Carbon", "Schwarz", "PLA-CF"));
    // FTS5 reads the hyphen as syntax, so the index part yields nothing instead of failing the
    // search. The one hit is the saved template, matched through its material, as its name is
    // Carbon.
    const auto found = search("PLA-CF");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "Carbon");
    EXPECT_TRUE(search(" \t ").empty());
    EXPECT_EQ(count_by_name(search("galax*")), (std::map<std::string, int>{{"PLA Galaxy", 4}}));  // prefix query
}

TEST_F(SearchIndexTest, WithoutTheIndexTableSearchUsesLike) {
    save(custom_template("Eigenes", "Jade Grün", "PETG"));
    auto db = open_db(app);
    db.exec("DROP TABLE filament_search");
    EXPECT_FALSE(search_index_exists(db));
    // A missing table does not count as stale, whatever the hash, and a rebuild then succeeds
    // silently.
    EXPECT_FALSE(search_index_is_stale(db, "anything"));
    const CapturedOutput quiet = capture_output([&] { ASSERT_TRUE(rebuild_search_index(db)); });
    EXPECT_TRUE(quiet.out.empty()) << quiet.out;

    EXPECT_EQ(count_by_name(search("pla basic")),
              (std::map<std::string, int>{{"PLA Basic", 30}, {"PLA Basic Gradient", 8}}));
    const auto jade = search("jade");
    ASSERT_EQ(jade.size(), 3u);
    EXPECT_EQ(jade[0].name, "Eigenes");  // custom part first
    EXPECT_EQ(jade[1].color_name_en, "Jade White");
    EXPECT_EQ(jade[2].color_name_en, "Light Jade");
    EXPECT_EQ(search("10101").size(), 1u);  // product code
    EXPECT_EQ(search("PLA-CF").size(), 7u);  // LIKE reads the text as it is

    // After a synchronisation the index hash is written all the same.
    db.exec("DELETE FROM seed_state");
    // With seed_state emptied first, the hash row counted below can only come from this sync.
    // ASSERT inside the lambda leaves the lambda alone, not the test.
    capture_output([&] { ASSERT_TRUE(sync_catalogue(db, app)); });
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM seed_state WHERE key = 'fts_index_hash'"), 1);
}

}  // namespace
}  // namespace trolvin::testing
