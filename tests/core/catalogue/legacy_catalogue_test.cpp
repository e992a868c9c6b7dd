#include <gtest/gtest.h>

#include <string>

#include "core/storage/schema.h"
#include "core/storage/sqlite_helpers.h"
#include "testing/catalogue_test_support.h"

namespace trolvin::testing {
namespace {

// The template table as the first layout wrote it, before the colour-name columns.
constexpr char kV1Templates[] = R"(CREATE TABLE filament_templates (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    manufacturer TEXT NOT NULL,
    name TEXT NOT NULL,
    color_name TEXT NOT NULL DEFAULT '',
    color TEXT,
    material TEXT NOT NULL,
    diameter REAL NOT NULL,
    empty_weight INTEGER NOT NULL,
    initial_weight INTEGER NOT NULL,
    price REAL,
    product_code TEXT,
    is_system BOOLEAN NOT NULL DEFAULT 0,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    UNIQUE(manufacturer, name, material, diameter)
))";

// Product and variant tables as the second layout wrote them: no seed keys, no colours.
constexpr char kV2Catalogue[] = R"(
CREATE TABLE filament_products (
    id INTEGER PRIMARY KEY AUTOINCREMENT, manufacturer TEXT NOT NULL, product_name TEXT NOT NULL,
    material TEXT NOT NULL, diameter REAL NOT NULL, default_empty_weight INTEGER NOT NULL,
    default_initial_weight INTEGER NOT NULL, is_system BOOLEAN NOT NULL DEFAULT 0,
    deprecated BOOLEAN NOT NULL DEFAULT 0, version INTEGER DEFAULT 1, sync_hash VARCHAR(64),
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP, UNIQUE(manufacturer, product_name, material, diameter));
CREATE TABLE filament_variants (
    id INTEGER PRIMARY KEY AUTOINCREMENT, product_id INTEGER NOT NULL, variant_key TEXT NOT NULL,
    variant_label TEXT NOT NULL, color_name_en TEXT NOT NULL, color_name_de TEXT NOT NULL,
    color_hex TEXT NOT NULL, product_code TEXT, empty_weight INTEGER, initial_weight INTEGER, price REAL,
    is_system BOOLEAN NOT NULL DEFAULT 0, is_customized BOOLEAN NOT NULL DEFAULT 0,
    deprecated BOOLEAN NOT NULL DEFAULT 0, version INTEGER DEFAULT 1, sync_hash VARCHAR(64),
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    FOREIGN KEY (product_id) REFERENCES filament_products(id) ON DELETE CASCADE,
    UNIQUE(product_id, variant_key));
)";

class LegacyCatalogueTest : public ::testing::Test {
protected:
    // An old database file built with SQL, at the place the program looks for it.
    SQLite::Database create_old_database(const std::string& sql, int user_version) {
        std::filesystem::create_directories(app.data_dir());
        SQLite::Database db(app.db_path().string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec(schema::kCreateSpools);
        db.exec(sql);
        db.exec("PRAGMA user_version = " + std::to_string(user_version));
        return db;
    }

    std::expected<void, std::string> init(CapturedOutput& out) {
        std::expected<void, std::string> result;
        out = capture_output([&] { result = init_database(app); });
        return result;
    }

    static std::string variant(SQLite::Database& db, const std::string& columns, const std::string& where) {
        return query_text(db, "SELECT " + columns + " FROM filament_variants v JOIN filament_products p "
                              "ON p.id = v.product_id WHERE " + where);
    }

    TestAppContext app;
};

constexpr char kV1Rows[] = R"(
INSERT INTO filament_templates (id, manufacturer, name, color_name, color, material, diameter, empty_weight,
    initial_weight, price, product_code, is_system) VALUES
  (1, 'Test Maker', 'PLA Basic (Jade White)', 'Jade White', '#FFFFFF', 'PLA', 1.75, 250, 1000, 20.5, '10101', 0),
  (2, 'Test Maker', 'PLA Basic (Zweitdruck)', 'Copy', '#00FF00', 'PLA', 1.75, 250, 1000, NULL, '10101', 0),
  (3, 'Test Maker', 'PLA Basic', 'Jade White', '#EEEEEE', 'PLA', 1.75, 250, 1000, NULL, NULL, 0),
  (4, 'Test Maker', 'PETG', 'Ocean Blue', '#0000FF', 'PETG', 1.75, 220, 800, NULL, '  ', 0),
  (5, 'Test Maker', 'PLA (Matte) Black', '...!!!', '#FF0000', 'PLA', 1.75, 250, 1000, NULL, NULL, 0),
  (6, 'Test Maker', 'ABS (Red)', 'Red', '#FF0000', 'ABS', 3.0, 250, 1000, NULL, ' AB 12 ', 0),
  (7, 'Bambu Lab', 'PLA Basic (Jade White)', 'Jade White', '#FFFFFF', 'PLA Basic', 1.75, 250, 1000, NULL, '10100', 1);
)";

TEST_F(LegacyCatalogueTest, V1TemplatesBecomeProductsAndVariants) {
    {
        auto db = create_old_database(std::string(kV1Templates) + ";" + kV1Rows, 1);
    }
    CapturedOutput out;
    auto result = init(out);
    ASSERT_TRUE(result) << result.error() << "\n" << out.err;
    EXPECT_NE(out.out.find("🔄 Migration v2: Creating Product + Variant tables...\n"), std::string::npos);
    EXPECT_NE(out.out.find("✅ Migration v2 complete\n"), std::string::npos);
    EXPECT_EQ(out.out.find("Migration v3"), std::string::npos);  // the new product table has seed keys

    auto db = open_db(app);
    const std::int64_t pla = query_int(db, "SELECT id FROM filament_products WHERE product_name = 'PLA Basic' "
                                           "AND manufacturer = 'Test Maker'");
    EXPECT_EQ(query_text(db, "SELECT group_concat(product_seed_key, ' ; ') FROM (SELECT product_seed_key FROM "
                             "filament_products WHERE manufacturer = 'Test Maker' ORDER BY product_seed_key)"),
              "Test Maker|ABS|ABS|3.0 ; Test Maker|PETG|PETG|1.75 ; Test Maker|PLA (Matte) Black|PLA|1.75 ; "
              "Test Maker|PLA Basic|PLA|1.75");
    EXPECT_EQ(query_text(db, "SELECT default_empty_weight || ' ' || default_initial_weight || ' ' || is_system || ' '"
                             " || deprecated || ' ' || version || ' ' || (sync_hash IS NULL) FROM filament_products "
                             "WHERE product_name = 'PETG'"),
              "220 800 0 0 1 1");

    const std::string columns = "v.variant_key || ' | ' || v.variant_seed_key || ' | ' || v.variant_label";
    EXPECT_EQ(variant(db, columns, "v.color_hex = '#FFFFFF' AND p.manufacturer = 'Test Maker'"),
              "10101 | 10101 | Jade White");
    EXPECT_EQ(variant(db, columns, "v.color_hex = '#00FF00'"), "10101-3c4fad | 10101-3c4fad | Zweitdruck");
    EXPECT_EQ(variant(db, columns, "v.color_hex = '#EEEEEE'"), "jade-white | jade-white | Jade White");
    EXPECT_EQ(variant(db, columns, "p.product_name = 'PETG'"), "ocean-blue | ocean-blue | Ocean Blue");
    EXPECT_EQ(variant(db, columns, "p.product_name = 'PLA (Matte) Black'"), "ff0000 | variant | Matte) Black");
    EXPECT_EQ(variant(db, columns, "p.product_name = 'ABS' AND p.manufacturer = 'Test Maker'"), "ab-12 | ab-12 | Red");
    EXPECT_EQ(variant(db,
                      "v.color_name_en || ' ' || v.color_name_de || ' ' || v.product_code || ' ' || v.price || ' ' || "
                      "(v.empty_weight IS NULL) || (v.initial_weight IS NULL) || ' ' || v.is_system || "
                      "v.is_customized || v.deprecated || ' ' || v.version || ' ' || (v.sync_hash IS NULL)",
                      "v.color_hex = '#FFFFFF' AND p.manufacturer = 'Test Maker'"),
              "Jade White Jade White 10101 20.5 11 000 1 1");

    const std::string product_id = std::to_string(pla);
    EXPECT_NE(out.err.find("⚠️  Variant key collision for product_id=" + product_id + ": '10101' → '10101-3c4fad'\n"),
              std::string::npos)
        << out.err;
    EXPECT_NE(
        out.err.find("⚠️  Variant seed_key collision for product_id=" + product_id + ": '10101' → '10101-3c4fad'\n"),
        std::string::npos)
        << out.err;

    // The legacy table is moved aside, and an empty one named as the layout names it takes its place.
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM filament_templates_old"), 7);
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM filament_templates"), 0);
    EXPECT_EQ(query_int(db, "PRAGMA user_version"), 4);

    // The converted seeded product is found by its natural key and takes its seed key.
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM filament_products WHERE manufacturer = 'Bambu Lab'"), 39);
    EXPECT_EQ(query_text(db, "SELECT product_seed_key FROM filament_products WHERE manufacturer = 'Bambu Lab' "
                             "AND product_name = 'PLA Basic'"),
              "Bambu Lab|pla_basic|PLA Basic|1.75");
}

TEST_F(LegacyCatalogueTest, UnreadableTemplateRowLeavesTheCatalogueAsItWas) {
    {
        auto db = create_old_database(std::string(kV1Templates) + ";" + kV1Rows +
                                          "INSERT INTO filament_templates (manufacturer, name, color_name, color, "
                                          "material, diameter, empty_weight, initial_weight) VALUES ('Test Maker', "
                                          "'No Colour', 'Grey', NULL, 'PLA', 1.75, 250, 1000);",
                                      1);
    }
    for (int start = 0; start < 2; ++start) {  // a failed start is tried again whole
        CapturedOutput out;
        auto result = init(out);
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.error().starts_with("Row parse failed: ")) << result.error();
        auto db = open_db(app);
        EXPECT_FALSE(table_exists(db, "filament_products"));
        EXPECT_FALSE(table_exists(db, "filament_variants"));
        EXPECT_FALSE(table_exists(db, "filament_templates_old"));
        EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM filament_templates"), 8);
        EXPECT_EQ(query_int(db, "PRAGMA user_version"), 1);
    }
}

constexpr char kV2Rows[] = R"(
INSERT INTO filament_products (id, manufacturer, product_name, material, diameter, default_empty_weight,
    default_initial_weight) VALUES (1, 'Maker', 'Name', 'Mat', 1.75, 250, 1000);
INSERT INTO filament_variants (id, product_id, variant_key, variant_label, color_name_en, color_name_de, color_hex,
    product_code) VALUES
  (2, 1, 'a', 'A', '+++', '', '#00FF00', NULL),
  (3, 1, 'b', 'B', '???', '', '#00FF00', '   '),
  (4, 1, 'c', 'C', 'Deep Blue', 'Tiefblau', '#0000FF', ' AB 12 '),
  (5, 1, 'd', 'D', 'Deep Blue', 'Tiefblau', '#0000FE', NULL);
)";

TEST_F(LegacyCatalogueTest, V2CatalogueGetsItsSeedKeys) {
    {
        auto db = create_old_database(std::string(kV2Catalogue) + kV2Rows, 2);
    }
    CapturedOutput out;
    auto result = init(out);
    ASSERT_TRUE(result) << result.error() << "\n" << out.err;
    EXPECT_EQ(out.out.find("Migration v2"), std::string::npos);
    EXPECT_NE(out.out.find("🔄 Migration v3: Adding seed keys...\n"), std::string::npos);
    EXPECT_NE(out.out.find("✅ Migration v3 complete\n"), std::string::npos);
    EXPECT_EQ(out.err.find("collision"), std::string::npos) << out.err;  // the filling prints none

    auto db = open_db(app);
    EXPECT_EQ(query_text(db, "SELECT product_seed_key FROM filament_products WHERE id = 1"), "Maker|Name|Mat|1.75");
    EXPECT_EQ(query_text(db, "SELECT group_concat(variant_seed_key, ' ; ') FROM (SELECT variant_seed_key FROM "
                             "filament_variants WHERE product_id = 1 ORDER BY id)"),
              "variant ; variant-b5039b ; ab-12 ; deep-blue");
    for (const char* index : {"idx_products_seed_key", "idx_variants_seed_key"}) {
        EXPECT_EQ(query_int(db, std::string("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = '") +
                                    index + "'"),
                  1)
            << index;
    }
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM filament_products WHERE manufacturer = 'Bambu Lab'"), 39);
}

TEST_F(LegacyCatalogueTest, V2ProductsWithEqualJoinedKeysStopTheStartUnchanged) {
    {
        auto db = create_old_database(std::string(kV2Catalogue) +
                                          "INSERT INTO filament_products (manufacturer, product_name, material, "
                                          "diameter, default_empty_weight, default_initial_weight) VALUES "
                                          "('M', 'a|b', 'c', 1.75, 1, 1), ('M', 'a', 'b|c', 1.75, 1, 1);",
                                      2);
    }
    CapturedOutput out;
    auto result = init(out);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().starts_with("Create product seed_key index failed: ")) << result.error();
    auto db = open_db(app);
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM pragma_table_info('filament_products') "
                            "WHERE name = 'product_seed_key'"),
              0);
    EXPECT_EQ(query_int(db, "PRAGMA user_version"), 2);
}

}  // namespace
}  // namespace trolvin::testing
