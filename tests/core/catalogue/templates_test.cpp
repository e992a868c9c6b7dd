/*
 * Runs the commands that list, save, delete and search templates, by name and with JSON arguments,
 * and checks both the answers and the rows they leave. The fixture seeds a new app for each test,
 * so a listing starts with 242 system templates. Saving without an id inserts a custom template,
 * and saving with an id updates one. For refused calls the tests compare a catalogue snapshot from
 * before with one from after, since an error alone would not show that nothing was written.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/catalogue_test_support.h"

namespace trolvin::testing {
namespace {

class TemplateCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { init_ok(app); }

    Json list() {
        auto listed = call(app, "get_custom_templates", Json::object());
        EXPECT_TRUE(listed) << listed.error();
        return listed ? *listed : Json::array();
    }

    std::expected<Json, std::string> save(const Json& item) {
        return call(app, "save_custom_template", Json{{"template", item}});
    }

    // Opens its own connection for each snapshot, so it shows what the commands have stored in the
    // database, not the state of a connection held by the test.
    std::string catalogue() {
        auto db = open_db(app);
        return catalogue_snapshot(db);
    }

    TestAppContext app;
};

// The result points into items, so the list must outlive it, and is null if nothing matches. If
// several items match, the first one wins, which matters once a custom template shares its name
// and colour with a seeded one.
const Json* find_item(const Json& items, const std::string& name, const std::string& color_name_en) {
    for (const Json& item : items) {
        if (item["name"] == name && item["color_name_en"] == color_name_en) return &item;
    }
    return nullptr;
}

TEST_F(TemplateCommandsTest, FreshCatalogueListsEverySeededTemplateInOrder) {
    const Json items = list();
    ASSERT_EQ(items.size(), 242u);
    for (std::size_t i = 1; i < items.size(); ++i) {
        const auto key = [](const Json& item) {
            return std::tuple(item["manufacturer"].get<std::string>(), item["name"].get<std::string>(),
                              item["color_name_en"].get<std::string>());
        };
        // Compares neighbours by maker, then name, then English colour name. Equal keys may stand
        // next to each other, hence LE and not LT.
        EXPECT_LE(key(items[i - 1]), key(items[i])) << i;
        EXPECT_EQ(items[i]["is_system"], true);
    }

    // Uses dispatch to get the answer as text, because the order of the fields and the spelling of
    // numbers and null can only be checked before parsing.
    auto answer = dispatch("get_custom_templates", "{}", app);
    ASSERT_TRUE(answer);
    const Json* jade = find_item(items, "PLA Basic", "Jade White");
    ASSERT_NE(jade, nullptr);
    // Fifteen fields, in this order, exactly as the page receives them.
    const std::string expected = "{\"id\":" + std::to_string((*jade)["id"].get<std::int64_t>()) +
                                 ",\"manufacturer\":\"Bambu Lab\",\"name\":\"PLA Basic\",\"color_name_en\":\"Jade "
                                 "White\",\"color_name_de\":\"Jade-Weiß\",\"color\":\"#FFFFFF\",\"color_code\":"
                                 "\"10100\",\"colors\":[],\"material\":\"PLA Basic\",\"diameter\":1.75,\"empty_weight\":"
                                 "250,\"initial_weight\":1000,\"price\":null,\"is_system\":true,\"deprecated\":false}";
    EXPECT_NE(answer->find(expected), std::string::npos) << expected;

    EXPECT_EQ((*find_item(items, "PA6-CF", "Black"))["initial_weight"], 1000);
    EXPECT_EQ((*find_item(items, "PAHT-CF", "Black"))["initial_weight"], 500);
    EXPECT_EQ((*find_item(items, "PLA Basic Gradient", "Solar Breeze"))["colors"].size(), 2u);
}

TEST_F(TemplateCommandsTest, SavedCustomTemplateIsListedAndEditable) {
    Json item = custom_template("PLA Basic", "Jade White");
    item["colors"] = Json::array({"#FF0000", "#00FF00"});
    item["price"] = 19.99;
    auto saved = save(item);
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_TRUE(saved->is_null());

    auto db = open_db(app);
    // The seed key joins maker, derived product key, material and diameter. The "custom-" prefix
    // and the hyphen set it apart from the seeded "Bambu Lab|pla_basic|PLA Basic|1.75", so a
    // custom PLA Basic gets a product row of its own.
    EXPECT_EQ(query_text(db, "SELECT product_seed_key FROM filament_products WHERE is_system = 0"),
              "Bambu Lab|custom-pla-basic|PLA Basic|2.85");
    // In SQL, || gives NULL as soon as one operand is NULL, so the match also proves that none of
    // these columns is NULL. The brackets make the empty product_code visible.
    EXPECT_EQ(query_text(db, "SELECT variant_key || ' ' || variant_seed_key || ' ' || variant_label || ' ' || "
                             "colors || ' [' || product_code || ']' FROM filament_variants WHERE is_system = 0"),
              "jade-white custom-jade-white Jade White [\"#FF0000\",\"#00FF00\"] []");

    const Json items = list();
    ASSERT_EQ(items.size(), 243u);
    const Json* custom = nullptr;
    for (const Json& i : items) {
        // With 243 items and 242 seeded ones, the saved template is the only item this can pick.
        if (i["is_system"] == false) custom = &i;
    }
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ((*custom)["diameter"], 2.85);
    EXPECT_EQ((*custom)["empty_weight"], 200);
    EXPECT_EQ((*custom)["initial_weight"], 750);
    EXPECT_EQ((*custom)["price"], 19.99);
    EXPECT_EQ((*custom)["colors"], Json::array({"#FF0000", "#00FF00"}));
    // Sorted in among the seeded ones: same maker and product name, then colour name.
    const Json* after = custom + 1;
    EXPECT_EQ((*after)["name"], "PLA Basic");

    // The same template again without id: one product, and the variant is refused as a duplicate.
    auto again = save(item);
    ASSERT_FALSE(again);
    EXPECT_NE(again.error().find("UNIQUE"), std::string::npos) << again.error();
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM filament_products WHERE is_system = 0"), 1);

    // With its id it is updated in place; weights stay.
    Json edited = *custom;
    edited["color_name_en"] = "Smaragd";
    edited["color"] = "#00AA55";
    // Sent along but ignored: the row still holds 200 afterwards. The null price, in contrast,
    // clears the stored 19.99, and the new colour name gives a new variant_seed_key.
    edited["empty_weight"] = 999;
    edited["price"] = nullptr;
    ASSERT_TRUE(save(edited));
    const std::string where = " FROM filament_variants WHERE id = " + std::to_string((*custom)["id"].get<int>());
    EXPECT_EQ(query_text(db, "SELECT variant_seed_key || ' ' || color_hex" + where), "custom-smaragd #00AA55");
    EXPECT_EQ(query_int(db, "SELECT empty_weight" + where), 200);
    EXPECT_EQ(query_int(db, "SELECT price IS NULL" + where), 1);
}

TEST_F(TemplateCommandsTest, ValidationMessagesComeInOrderAndWriteNothing) {
    struct Case {
        Json changes;
        std::string message;
    };
    // The first fault found decides the message, in the order maker, material, colour name, empty
    // weight. The first case breaks both maker and material and reports the maker; the last has a
    // weight of -5 and no colour name and reports the name. Text of blanks and tabs counts as
    // empty.
    const Case cases[] = {
        {{{"manufacturer", "  "}, {"material", ""}}, "Hersteller muss gefüllt sein"},
        {{{"material", " \t"}}, "Material muss gefüllt sein"},
        {{{"color_name_en", " "}, {"color_name_de", ""}}, "Farbname (Englisch oder Deutsch) muss gefüllt sein"},
        {{{"empty_weight", 0}}, "Leergewicht (Spezifikation) muss größer als 0 sein"},
        {{{"empty_weight", -5}, {"color_name_en", ""}, {"color_name_de", ""}},
         "Farbname (Englisch oder Deutsch) muss gefüllt sein"},
    };
    const std::string before = catalogue();
    for (const Case& c : cases) {
        Json item = custom_template("Test", "Rot");
        item.update(c.changes);
        auto saved = save(item);
        ASSERT_FALSE(saved) << c.message;
        EXPECT_EQ(saved.error(), c.message);
    }
    EXPECT_EQ(catalogue(), before);

    // Only the empty weight has to be above 0. This save succeeds and writes, so it must come
    // after the snapshots are compared.
    Json no_initial_weight = custom_template("Test", "Rot");
    no_initial_weight["initial_weight"] = 0;
    EXPECT_TRUE(save(no_initial_weight));
}

TEST_F(TemplateCommandsTest, GermanNameAloneIsAcceptedButLeavesAnEmptyKey) {
    Json item = custom_template("Nur Deutsch", "");
    // The variant key is built from the English name alone. Left empty, it gives "" and "custom-"
    // whatever the German name is, so "Blau" collides with "Rot" within the same product.
    item["color_name_de"] = "Rot";
    ASSERT_TRUE(save(item));
    {
        auto db = open_db(app);
        EXPECT_EQ(query_text(db, "SELECT variant_key || '|' || variant_seed_key FROM filament_variants "
                                 "WHERE is_system = 0"),
                  "|custom-");
    }
    item["color_name_de"] = "Blau";
    auto second = save(item);
    ASSERT_FALSE(second);
    EXPECT_NE(second.error().find("UNIQUE"), std::string::npos) << second.error();
}

TEST_F(TemplateCommandsTest, SavingWithAnIdThatChangesNoRowIsRefusedAndWritesNothing) {
    // Copies the item, because the list returned by list() is gone at the end of this statement.
    const Json system = *find_item(list(), "PLA Basic", "Black");
    const std::string before = catalogue();
    // Both ids get the same answer: the first belongs to a system row, the second to no row. The
    // explicit std::int64_t gives both list elements one type, which the loop needs to deduce its
    // range.
    for (const std::int64_t id : {system["id"].get<std::int64_t>(), std::int64_t{999999}}) {
        Json item = custom_template("Brand neu", "Grün", "PETG");  // would need a new product
        item["id"] = id;
        auto saved = save(item);
        ASSERT_FALSE(saved) << id;
        EXPECT_EQ(saved.error(), "Template nicht gefunden");
    }
    EXPECT_EQ(catalogue(), before);
}

TEST_F(TemplateCommandsTest, DeleteRefusesSystemAndUnknownTemplates) {
    const Json items = list();
    const std::int64_t system_id = items[0]["id"];
    // Unlike saving, deleting tells the two cases apart: a system template and an unknown id have
    // different messages.
    auto system = call(app, "delete_custom_template", Json{{"id", system_id}});
    ASSERT_FALSE(system);
    EXPECT_EQ(system.error(), "System-Templates können nicht gelöscht werden");
    auto unknown = call(app, "delete_custom_template", Json{{"id", 999999}});
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error(), "Template nicht gefunden");

    ASSERT_TRUE(save(custom_template("Eigen", "Rot")));
    std::int64_t custom_id = 0;
    for (const Json& item : list()) {
        if (item["is_system"] == false) custom_id = item["id"];
    }
    ASSERT_NE(custom_id, 0);
    auto deleted = call(app, "delete_custom_template", Json{{"id", custom_id}});
    ASSERT_TRUE(deleted) << deleted.error();
    EXPECT_TRUE(deleted->is_null());
    // The listing has one entry per variant, so it is back at 242 although the custom product
    // still exists without variants.
    EXPECT_EQ(list().size(), 242u);
    auto db = open_db(app);
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM filament_products WHERE is_system = 0"), 1);  // product stays
}

TEST_F(TemplateCommandsTest, UnreadableColoursListAsNone) {
    {
        auto db = open_db(app);
        // Two ways to be unreadable: text that is no JSON at all, and valid JSON whose elements
        // are not strings. Either way the item stays in the list with an empty colour array.
        db.exec("UPDATE filament_variants SET colors = 'not json' WHERE color_name_en = 'Solar Breeze'");
        db.exec("UPDATE filament_variants SET colors = '[1, 2]' WHERE color_name_en = 'Arctic Whisper'");
    }
    const Json items = list();
    EXPECT_EQ((*find_item(items, "PLA Basic Gradient", "Solar Breeze"))["colors"], Json::array());
    EXPECT_EQ((*find_item(items, "PLA Basic Gradient", "Arctic Whisper"))["colors"], Json::array());
}

TEST_F(TemplateCommandsTest, UnreadableRowFailsTheWholeListing) {
    {
        auto db = open_db(app);
        // 4294967296 is 2^32, which SQLite stores without complaint in its 64-bit integers. Cut
        // down to 32 bits it would become 0 and turn the system template into a custom one, so the
        // listing reports the range error instead.
        db.exec("UPDATE filament_variants SET is_system = 4294967296 WHERE color_name_en = 'Bronze'");
    }
    auto listed = call(app, "get_custom_templates", Json::object());
    ASSERT_FALSE(listed);
    EXPECT_NE(listed.error().find("out of range"), std::string::npos) << listed.error();
}

TEST_F(TemplateCommandsTest, SearchCommandTakesAnOptionalLimit) {
    // A null limit means the same as no limit key.
    for (const Json& args : {Json{{"query", "pla basic"}}, Json{{"query", "pla basic"}, {"limit", nullptr}}}) {
        auto found = call(app, "search_custom_templates", args);
        ASSERT_TRUE(found) << found.error();
        EXPECT_EQ(found->size(), 38u);
    }
    // No custom template exists here, so only the system part contributes and the answer has 3
    // items, not 6.
    auto limited = call(app, "search_custom_templates", Json{{"query", "pla basic"}, {"limit", 3}});
    ASSERT_TRUE(limited) << limited.error();
    EXPECT_EQ(limited->size(), 3u);
}

TEST_F(TemplateCommandsTest, DecodingFailuresNameKeyAndCommandAndWriteNothing) {
    struct Case {
        std::string command;
        Json args;
        std::string key;    // the argument named
        std::string field;  // the record field named, if any
    };
    Json without_manufacturer = custom_template("X", "Rot");
    without_manufacturer.erase("manufacturer");
    Json null_german = custom_template("X", "Rot");
    null_german["color_name_de"] = nullptr;
    Json fractional_weight = custom_template("X", "Rot");
    fractional_weight["empty_weight"] = 200.5;
    Json text_id = custom_template("X", "Rot");
    text_id["id"] = "7";
    Json null_flag = custom_template("X", "Rot");
    null_flag["is_system"] = nullptr;
    // Covers arguments that are absent, of the wrong type or out of range. The large id is
    // computed as unsigned, 2^63, because it no longer fits a signed 64-bit integer.
    const Case cases[] = {
        {"save_custom_template", Json::object(), "template", ""},
        {"save_custom_template", Json{{"template", without_manufacturer}}, "template", "`manufacturer`"},
        {"save_custom_template", Json{{"template", null_german}}, "template", "`color_name_de`"},
        {"save_custom_template", Json{{"template", fractional_weight}}, "template", "`empty_weight`"},
        {"save_custom_template", Json{{"template", text_id}}, "template", "`id`"},
        {"save_custom_template", Json{{"template", null_flag}}, "template", "`is_system`"},
        {"save_custom_template", Json{{"template", "text"}}, "template", ""},
        {"delete_custom_template", Json{{"id", 1.5}}, "id", ""},
        {"delete_custom_template", Json{{"id", 9223372036854775807ULL + 1}}, "id", ""},
        {"search_custom_templates", Json{{"limit", 5}}, "query", ""},
        {"search_custom_templates", Json{{"query", "x"}, {"limit", "5"}}, "limit", ""},
    };
    const std::string before = catalogue();
    for (const Case& c : cases) {
        auto result = call(app, c.command, c.args);
        ASSERT_FALSE(result) << c.command << " " << c.args.dump();
        EXPECT_NE(result.error().find("`" + c.key + "`"), std::string::npos) << result.error();
        EXPECT_NE(result.error().find("`" + c.command + "`"), std::string::npos) << result.error();
        // An empty field is found at position 0 of any text, so cases that name no record field
        // pass this check without a condition of their own.
        EXPECT_NE(result.error().find(c.field), std::string::npos) << result.error();
    }
    EXPECT_EQ(catalogue(), before);

    Json minimal = custom_template("Minimal", "Rot");  // optional keys absent, price null
    // Absent and null differ for color_name_de: leaving it out is accepted, while null was refused
    // above. For price, null is a valid value.
    minimal.erase("color_name_de");
    minimal["price"] = nullptr;
    minimal["unknown"] = true;
    EXPECT_TRUE(save(minimal));
}

}  // namespace
}  // namespace trolvin::testing
