/*
 * Checks the step at start-up that brings the product and variant tables in line with the seed
 * documents. The fixture first runs a whole start, so its tests begin with a seeded database, then
 * alter rows or the bundle and sync again. The hash stored in seed_state decides whether a run
 * does any work, while sync_hash and version on a row show whether that row was rewritten.
 * Snapshots taken before and after prove what stayed the same.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/catalogue/catalogue_sync.h"
#include "core/support/sha256.h"
#include "testing/catalogue_test_support.h"

namespace trolvin::testing {
namespace {

// Each test gets its own app context with the catalogue already seeded. Further syncs go through
// sync_with, on a connection the test opens itself.
class CatalogueSyncTest : public ::testing::Test {
protected:
    // The output is kept because the messages of a first sync appear only in this run, before the
    // test body begins.
    void SetUp() override { first_start = init_ok(app); }

    // Runs the start-up catalogue step with one document in place of the shipped one.
    CapturedOutput sync_with(SQLite::Database& db, const std::string& text,
                             std::expected<void, std::string>* result = nullptr) {
        // The name matches the one in hash_of, and it reappears in load errors.
        const SeedDocument documents[] = {{"bambu_lab.json", text}};
        // Without a result pointer a failed sync fails the test. ASSERT_TRUE returns from the
        // lambda only, so the test body still goes on afterwards. A caller that expects an error
        // passes result and checks it itself.
        return capture_output([&] {
            auto synced = sync_catalogue(db, app, documents);
            if (result != nullptr) *result = synced;
            else ASSERT_TRUE(synced) << synced.error();
        });
    }

    // The text must be a bundle that loads, because the result is dereferenced without a check.
    static std::string hash_of(const std::string& text) {
        const SeedDocument documents[] = {{"bambu_lab.json", text}};
        return bundle_hash(*load_seed_bundle(documents));
    }

    // This is the value the next sync compares with the hash of its bundle.
    static std::string stored_bundle_hash(SQLite::Database& db) {
        return query_text(db, "SELECT value FROM seed_state WHERE key = 'seed_bundle_hash'");
    }

    TestAppContext app;
    CapturedOutput first_start;
};

// The start-up takes the build's hash of the compiled-in bundle; it must be the
// hash a load of that bundle gives now.
TEST(EmbeddedBundleHash, IsTheHashOfTheCompiledInBundle) {
    // No fixture is needed, as both hashes come from compiled-in data and no database is involved.
    auto records = load_seed_bundle(embedded_seed_documents());
    ASSERT_TRUE(records) << records.error();
    EXPECT_EQ(embedded_bundle_hash(), bundle_hash(*records));
}

TEST_F(CatalogueSyncTest, FirstStartSeedsTheWholeCatalogue) {
    auto db = open_db(app);
    // The two totals are used again below: a query with conditions that still counts 39 or 242
    // proves the conditions for every row.
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM filament_products"), 39);
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM filament_variants"), 242);
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM filament_products WHERE version = 1 AND is_system = 1 "
                            "AND deprecated = 0 AND length(sync_hash) = 64"), 39);
    // Empty weights, initial weights and prices are NULL on every seeded variant; the default
    // weights are kept on the product.
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM filament_variants WHERE version = 1 AND is_system = 1 "
                            "AND is_customized = 0 AND length(sync_hash) = 64 AND empty_weight IS NULL "
                            "AND initial_weight IS NULL AND price IS NULL"), 242);
    // The search index holds one entry for each variant.
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM filament_search"), 242);

    const std::string hash = hash_of(shipped_bundle_text());
    EXPECT_EQ(stored_bundle_hash(db), hash);
    // The search index has a marker of its own, which equals the bundle hash after a complete run.
    EXPECT_EQ(query_text(db, "SELECT value FROM seed_state WHERE key = 'fts_index_hash'"), hash);

    // Keys and hashes as the catalogue defines them.
    EXPECT_EQ(query_text(db, "SELECT product_seed_key || ' ' || sync_hash FROM filament_products "
                             "WHERE material = 'PLA Basic'"),
              "Bambu Lab|pla_basic|PLA Basic|1.75 " +
                  sha256_hex("Bambu Lab|PLA Basic|PLA Basic|4610560118520545280|250|1000"));
    // The two variant keys differ in form: variant_key joins words with a hyphen, variant_seed_key
    // with an underscore.
    EXPECT_EQ(query_text(db, "SELECT v.variant_key || ' ' || v.variant_seed_key || ' ' || v.variant_label || ' ' || "
                             "v.product_code || ' ' || v.sync_hash FROM filament_variants v JOIN filament_products p "
                             "ON p.id = v.product_id WHERE p.material = 'PLA Basic' AND v.color_name_en = 'Jade White'"),
              "jade-white jade_white Jade White 10100 " + sha256_hex("Jade White|Jade-Weiß|#FFFFFF|10100"));

    // Repeated records merge into the first: its weights win.
    EXPECT_EQ(query_int(db, "SELECT default_initial_weight FROM filament_products WHERE material = 'PA6-CF'"), 1000);
    EXPECT_EQ(query_int(db, "SELECT default_initial_weight FROM filament_products WHERE material = 'PAHT-CF'"), 500);
    EXPECT_EQ(query_int(db, "SELECT default_initial_weight FROM filament_products WHERE material = 'PET-CF'"), 1000);
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM filament_variants v JOIN filament_products p ON p.id = v.product_id "
                            "WHERE p.material = 'PA6-GF'"), 5);

    // Gradient colours as compact JSON, none as the empty string.
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM filament_variants WHERE colors LIKE '[\"#%\"]' "
                            "AND instr(colors, ' ') = 0"), 20);
    // 20 variants with colours and 222 without make up all 242, so no row holds a third form such
    // as NULL.
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM filament_variants WHERE colors = ''"), 222);

    // Each line is searched for with its line break, so nothing may follow it on the same line.
    // Their order is not checked.
    for (const char* line : {"🔄 No seed hash found, running initial sync", "Starte Template-Sync (Product+Variant)...",
                             "Template-Sync fertig.", "🔄 Rebuilding search index...",
                             "✅ Search index rebuilt: 242 entries"}) {
        EXPECT_NE(first_start.out.find(std::string(line) + "\n"), std::string::npos) << line;
    }
    // The message shows the first 16 characters of the hash, unlike the "Seeds changed" message,
    // which shows 8 of each.
    EXPECT_NE(first_start.out.find("✅ Seed hash updated: " + hash.substr(0, 16) + "...\n"), std::string::npos);
    EXPECT_TRUE(app.dialogs.empty());
}

TEST_F(CatalogueSyncTest, SecondStartChangesNoRow) {
    std::string before;
    {
        // The inner block closes this connection before the second start opens the database.
        auto db = open_db(app);
        before = catalogue_snapshot(db) + table_snapshot(db, "seed_state") + table_snapshot(db, "filament_search");
    }
    const CapturedOutput second = init_ok(app);
    EXPECT_NE(second.out.find("✅ Seeds unchanged, skipping sync\n"), std::string::npos) << second.out;
    // Neither the template sync nor the index rebuild may announce itself when the hash is
    // unchanged.
    EXPECT_EQ(second.out.find("Template-Sync"), std::string::npos);
    EXPECT_EQ(second.out.find("Rebuilding search index"), std::string::npos);
    auto db = open_db(app);
    EXPECT_EQ(catalogue_snapshot(db) + table_snapshot(db, "seed_state") + table_snapshot(db, "filament_search"), before);
}

TEST_F(CatalogueSyncTest, ChangingOnlyColoursKeepsTheBundleHash) {
    auto db = open_db(app);
    const std::string before = catalogue_snapshot(db);
    // Gradient colours do not enter the bundle hash. An edit to them alone therefore looks like an
    // unchanged bundle, the sync is skipped, and the stored row keeps its old colours.
    const std::string text = edited_bundle([](Json& doc) {
        doc[record_index(doc, "PLA Basic Gradient", "Solar Breeze")]["colors"] = Json::array({"#000000", "#111111"});
    });
    const CapturedOutput out = sync_with(db, text);
    EXPECT_NE(out.out.find("✅ Seeds unchanged, skipping sync"), std::string::npos) << out.out;
    EXPECT_EQ(catalogue_snapshot(db), before);
}

TEST_F(CatalogueSyncTest, WeightOfARepeatedRecordChangesOnlyTheMarkers) {
    auto db = open_db(app);
    const std::string before = catalogue_snapshot(db);
    const std::string old_hash = stored_bundle_hash(db);
    // The edited record repeats an earlier one, and merging keeps the weights of the first. The
    // bundle hash sees the 750, but the merged catalogue does not.
    const std::string text =
        edited_bundle([](Json& doc) { doc[record_index(doc, "PA6-CF", "Black", 1)]["initial_weight"] = 750; });
    const std::string new_hash = hash_of(text);
    // With equal hashes the sync would be skipped, and the unchanged snapshot below would prove
    // nothing.
    ASSERT_NE(new_hash, old_hash);

    const CapturedOutput out = sync_with(db, text);
    EXPECT_NE(out.out.find("🔄 Seeds changed (hash " + old_hash.substr(0, 8) + "... → " + new_hash.substr(0, 8) +
                           "...), running sync\n"),
              std::string::npos)
        << out.out;
    EXPECT_NE(out.out.find("Template-Sync fertig."), std::string::npos);
    // The sync ran in full, yet no row was touched, not even its version.
    EXPECT_EQ(catalogue_snapshot(db), before);
    EXPECT_EQ(stored_bundle_hash(db), new_hash);
    EXPECT_EQ(query_text(db, "SELECT value FROM seed_state WHERE key = 'fts_index_hash'"), new_hash);
}

TEST_F(CatalogueSyncTest, ChangedGermanNameUpdatesExactlyThatVariant) {
    auto db = open_db(app);
    const std::string jade = "SELECT v.id FROM filament_variants v JOIN filament_products p ON p.id = v.product_id "
                             "WHERE p.material = 'PLA Basic' AND v.color_name_en = 'Jade White'";
    const std::int64_t id = query_int(db, jade);
    // The flag is set by hand so that the test can see the update clear it again.
    db.exec("UPDATE filament_variants SET deprecated = 1 WHERE id = " + std::to_string(id));
    // The snapshot helper is given a subquery in place of a table name, which leaves the one
    // variant out of the comparison.
    const std::string others_before =
        table_snapshot(db, "filament_products") +
        table_snapshot(db, "(SELECT * FROM filament_variants WHERE id != " + std::to_string(id) + ")");

    sync_with(db, edited_bundle([](Json& doc) {
        doc[record_index(doc, "PLA Basic", "Jade White")]["color_name_de"] = "Jadeweiß";
    }));
    const std::string where = " FROM filament_variants WHERE id = " + std::to_string(id);
    EXPECT_EQ(query_text(db, "SELECT color_name_de" + where), "Jadeweiß");
    // Seeding wrote version 1, and one rewrite raises it to 2.
    EXPECT_EQ(query_int(db, "SELECT version" + where), 2);
    EXPECT_EQ(query_int(db, "SELECT deprecated" + where), 0);
    // The German name is part of the variant's hash, which is how the change is noticed. It is not
    // part of the product's hash, so the product rows stay as they were.
    EXPECT_EQ(query_text(db, "SELECT sync_hash" + where), sha256_hex("Jade White|Jadeweiß|#FFFFFF|10100"));
    EXPECT_EQ(table_snapshot(db, "filament_products") +
                  table_snapshot(db, "(SELECT * FROM filament_variants WHERE id != " + std::to_string(id) + ")"),
              others_before);
}

TEST_F(CatalogueSyncTest, CustomisedVariantsAndRemovedRecordsAreLeftAlone) {
    auto db = open_db(app);
    // The customised flag must protect the whole row: the user's colour stays, and the new German
    // name from the bundle is not taken over either.
    db.exec("UPDATE filament_variants SET is_customized = 1, color_hex = '#123456' WHERE color_name_en = 'Jade White'");
    const std::string before = catalogue_snapshot(db);
    sync_with(db, edited_bundle([](Json& doc) {
        doc[record_index(doc, "PLA Basic", "Jade White")]["color_name_de"] = "Jadeweiß";
        doc.erase(record_index(doc, "PLA Basic", "Bronze"));  // leaves the bundle
    }));
    EXPECT_EQ(catalogue_snapshot(db), before);
    // A record that leaves the bundle neither deletes its variant nor marks it as deprecated.
    EXPECT_EQ(query_int(db, "SELECT deprecated FROM filament_variants WHERE color_name_en = 'Bronze'"), 0);
}

TEST_F(CatalogueSyncTest, ProductKnownOnlyByNaturalKeyGetsItsSeedKey) {
    auto db = open_db(app);
    const std::int64_t id = query_int(db, "SELECT id FROM filament_products WHERE material = 'PLA Basic'");
    // The second field of this key is "PLA Basic" where the seed key has "pla_basic", so a look-up
    // by seed key misses and only manufacturer, name, material and diameter can find the row.
    db.exec("UPDATE filament_products SET product_seed_key = 'Bambu Lab|PLA Basic|PLA Basic|1.75', sync_hash = NULL "
            "WHERE id = " + std::to_string(id));
    // The shipped bundle has not changed, so with the stored hash in place the sync would be
    // skipped.
    db.exec("DELETE FROM seed_state WHERE key = 'seed_bundle_hash'");

    const CapturedOutput out = sync_with(db, shipped_bundle_text());
    EXPECT_NE(out.out.find("🔄 No seed hash found, running initial sync"), std::string::npos);
    EXPECT_EQ(out.err.find("collision"), std::string::npos) << out.err;
    // Still 39 products: the existing row was taken over and no second one was added beside it.
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM filament_products"), 39);
    const std::string where = " FROM filament_products WHERE id = " + std::to_string(id);
    EXPECT_EQ(query_text(db, "SELECT product_seed_key" + where), "Bambu Lab|pla_basic|PLA Basic|1.75");
    EXPECT_EQ(query_int(db, "SELECT version" + where), 2);
    // The variants hang on the product's id, which has to survive the change of key.
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM filament_variants WHERE product_id = " + std::to_string(id)), 30);
}

TEST_F(CatalogueSyncTest, NaturalKeyMoveThatCollidesAppendsTheProductId) {
    auto db = open_db(app);
    const std::int64_t id = query_int(db, "SELECT id FROM filament_products WHERE material = 'PLA Matte'");
    const std::string seed_key = "Bambu Lab|pla_matte|PLA Matte|1.75";
    // With this key the look-up by seed key misses the real product, and the sync has to move it
    // to its proper key, which the row inserted next already holds.
    db.exec("UPDATE filament_products SET product_seed_key = 'old' WHERE id = " + std::to_string(id));
    // A product that holds the seed key but cannot be read by the look-up (NULL version).
    db.exec("INSERT INTO filament_products (manufacturer, product_name, material, diameter, product_seed_key, "
            "default_empty_weight, default_initial_weight, version) VALUES ('Other', 'X', 'X', 1.75, '" + seed_key +
            "', 1, 1, NULL)");
    // Any value other than the bundle's hash forces a sync. This one is shorter than the 8
    // characters the message shows, so it is printed whole, as "abc...".
    db.exec("UPDATE seed_state SET value = 'abc' WHERE key = 'seed_bundle_hash'");

    const CapturedOutput out = sync_with(db, shipped_bundle_text());
    // The id makes the key unique: for id 7 it would end in "|1.75-7".
    const std::string moved = seed_key + "-" + std::to_string(id);
    EXPECT_NE(out.out.find("🔄 Seeds changed (hash abc... → " + hash_of(shipped_bundle_text()).substr(0, 8) +
                           "...), running sync"),
              std::string::npos)
        << out.out;
    EXPECT_NE(out.err.find("⚠️  Product seed_key migration collision: '" + seed_key + "' → '" + moved + "'\n"),
              std::string::npos)
        << out.err;
    EXPECT_EQ(query_text(db, "SELECT product_seed_key FROM filament_products WHERE id = " + std::to_string(id)), moved);
}

TEST_F(CatalogueSyncTest, FailingWriteShowsTheDialogOnceAndKeepsTheHash) {
    auto db = open_db(app);
    const std::string old_hash = stored_bundle_hash(db);
    const std::string old_fts_hash = query_text(db, "SELECT value FROM seed_state WHERE key = 'fts_index_hash'");
    // The trigger fires on inserts only, so the bundle must bring a new variant to set it off.
    db.exec("CREATE TRIGGER refuse_variants BEFORE INSERT ON filament_variants "
            "BEGIN SELECT RAISE(ABORT, 'refused by test'); END");
    const std::string text = edited_bundle([](Json& doc) {
        // A copy of the first record with a new colour name and code adds one variant to a product
        // that already exists.
        Json added = doc[0];
        added["color_name_en"] = "Test Colour";
        added["color_code"] = "19999";
        doc.push_back(added);
    });

    // sync_with asserts success here, so a refused write is not an error of sync_catalogue itself.
    // It is reported through the dialog and stderr, and the start can go on.
    const CapturedOutput out = sync_with(db, text);
    const std::string message =
        "Fehler beim Laden der Filament-Vorlagen:\n\nrefused by test\n\nDie App startet, aber es sind keine "
        "Standard-Vorlagen verfügbar.\nBitte prüfe die Installation oder melde diesen Fehler.";
    ASSERT_EQ(app.dialogs.size(), 1u);
    EXPECT_EQ(app.dialogs[0].title, "Warnung: Vorlagen nicht geladen");
    EXPECT_EQ(app.dialogs[0].text, message);
    EXPECT_EQ(app.dialogs[0].kind, DialogKind::warning);
    EXPECT_NE(out.err.find("❌ " + message + "\n"), std::string::npos) << out.err;
    EXPECT_NE(out.err.find("⚠️  Seed hash NOT updated (will retry on next start)\n"), std::string::npos);
    // Both markers must keep their old values. If the new hash were stored, the next start would
    // take the bundle as unchanged and the variant would stay missing.
    EXPECT_EQ(stored_bundle_hash(db), old_hash);
    EXPECT_EQ(query_text(db, "SELECT value FROM seed_state WHERE key = 'fts_index_hash'"), old_fts_hash);

    // The next start tries again and, with the obstacle gone, succeeds.
    db.exec("DROP TRIGGER refuse_variants");
    sync_with(db, text);
    // The count is still the one from the failed run, so the successful retry showed no dialog.
    EXPECT_EQ(app.dialogs.size(), 1u);
    EXPECT_EQ(stored_bundle_hash(db), hash_of(text));
    // The 242 shipped variants plus the added one, in the table and in the search index alike.
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM filament_variants"), 243);
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM filament_search"), 243);
}

TEST_F(CatalogueSyncTest, BundleThatDoesNotLoadIsReturnedAndChangesNothing) {
    auto db = open_db(app);
    const std::string before = catalogue_snapshot(db) + table_snapshot(db, "seed_state");
    // A default std::expected<void, ...> counts as success, so the check for failure below also
    // proves that the sync assigned it.
    std::expected<void, std::string> result;
    const CapturedOutput out = sync_with(db, "[{\"manufacturer\": null}]", &result);
    ASSERT_FALSE(result);
    // Only the start is compared: it names the document, and what follows is the detail of the
    // load error.
    EXPECT_TRUE(result.error().starts_with("JSON ungültig (bambu_lab.json): ")) << result.error();
    // Loading fails before any message about hashes is printed. Unlike a failed write, this error
    // goes back to the caller and opens no dialog here.
    EXPECT_TRUE(out.out.empty()) << out.out;
    EXPECT_TRUE(app.dialogs.empty());
    EXPECT_EQ(catalogue_snapshot(db) + table_snapshot(db, "seed_state"), before);
}

}  // namespace
}  // namespace trolvin::testing
