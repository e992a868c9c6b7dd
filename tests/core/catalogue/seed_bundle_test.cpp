/*
 * Checks how seed documents, JSON arrays of filament records, are read into TemplateData, without
 * any database. One group of tests reads the bundle shipped with the program and pins its counts;
 * the others build small documents from record(), pass them through load() and look at the records
 * or the error text. Reading is all or nothing: a load gives the records of all documents in
 * order, or one message naming the document at fault.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/catalogue/seed_bundle.h"
#include "testing/catalogue_test_support.h"

using trolvin::SeedDocument;
using trolvin::TemplateData;

namespace {

std::expected<std::vector<TemplateData>, std::string> load(const std::string& text,
                                                           std::string_view file_name = "test.json") {
    const SeedDocument documents[] = {{file_name, text}};
    return trolvin::load_seed_bundle(documents);
}

// A complete record with the given members replaced (raw JSON text per key).
std::string record(const std::map<std::string, std::string>& replaced = {}, const std::set<std::string>& removed = {}) {
    // The map sorts its keys, from color_code to material, and each field goes on its own line.
    // These nine fields therefore make a record of nine lines, which the test of line numbers
    // relies on; a further default field would shift them.
    std::map<std::string, std::string> fields = {
        {"manufacturer", R"("Maker")"}, {"color_name_en", R"("Jade White")"}, {"color_name_de", R"("Jade-Weiß")"},
        {"color_hex", R"("#FFFFFF")"},  {"color_code", R"("10100")"},         {"material", R"("PLA Basic")"},
        {"diameter", "1.75"},           {"empty_weight", "250"},              {"initial_weight", "1000"},
    };
    // A key outside the defaults, such as colors or comment, is added rather than replaced. Values
    // go in unescaped, so a value can also smuggle in a second member, which is how the duplicate
    // key case is made.
    for (const auto& [key, value] : replaced) fields[key] = value;
    std::string text = "{";
    for (const auto& [key, value] : fields) {
        if (removed.contains(key)) continue;
        // Looks at the text written so far, not at the loop position, because the first key may be
        // removed: without color_code, a comma counted by position would follow the opening brace.
        if (text.size() > 1) text += ",\n  ";
        text += "\"" + key + "\": " + value;
    }
    return text + "}";
}

TEST(SeedBundle, ShippedBundleHasTheDocumentedShape) {
    auto records = trolvin::load_seed_bundle();
    ASSERT_TRUE(records) << records.error();
    ASSERT_EQ(records->size(), 252u);

    std::set<std::tuple<std::string, std::string, double>> products;
    std::set<std::string> product_keys;
    std::set<std::pair<std::string, std::string>> variants;
    std::map<std::int64_t, int> initial_weights;
    int with_colors = 0;
    for (const TemplateData& r : *records) {
        EXPECT_EQ(r.manufacturer, "Bambu Lab");
        EXPECT_EQ(r.diameter, 1.75);
        EXPECT_EQ(r.empty_weight, 250);
        EXPECT_EQ(r.color_code.size(), 5u) << r.material << " " << r.color_name_en;
        products.emplace(r.manufacturer, r.material, r.diameter);
        product_keys.insert(r.product_key);
        variants.emplace(r.product_key, r.variant_key);
        ++initial_weights[r.initial_weight];
        if (!r.colors.empty()) ++with_colors;
    }
    EXPECT_EQ(products.size(), 39u);
    EXPECT_EQ(product_keys.size(), 39u);
    // 252 records hold only 242 distinct pairs of product and variant key, so the reader passes
    // repeated pairs on instead of merging them.
    EXPECT_EQ(variants.size(), 242u);
    EXPECT_EQ(initial_weights, (std::map<std::int64_t, int>{{500, 9}, {750, 2}, {1000, 241}}));
    EXPECT_EQ(with_colors, 20);

    // The values are positional, so this line depends on the order of the members in TemplateData.
    const TemplateData first{"Bambu Lab", "pla_basic", "black", "Black", "Schwarz", "#000000", "10101", {},
                             "PLA Basic", 1.75, 250, 1000};
    EXPECT_EQ(records->front(), first);
}

TEST(SeedBundle, EachLoadGivesTheSameRecords) {
    auto once = trolvin::load_seed_bundle();
    auto twice = trolvin::load_seed_bundle();
    ASSERT_TRUE(once && twice);
    EXPECT_EQ(*once, *twice);
}

TEST(SeedBundle, BlankKeysAreDerivedAndWrittenKeysKept) {
    struct Case {
        std::map<std::string, std::string> fields;
        std::string product_key;
        std::string variant_key;
    };
    // A missing or blank key is derived, while a key with any text stays as written, outer spaces
    // included. The product key comes from the material: "Support for PLA/PETG" becomes
    // support_for_pla_petg. The variant key comes from the English colour name; if that has
    // nothing usable, as in "+++", the hex digits serve in lower case, and if the hex is only "#",
    // the fixed word "variant".
    const Case cases[] = {
        {{}, "pla_basic", "jade_white"},
        {{{"product_key", R"("   ")"}, {"variant_key", R"("")"}}, "pla_basic", "jade_white"},
        {{{"product_key", R"(" Mine ")"}, {"variant_key", R"("v 1")"}}, " Mine ", "v 1"},
        {{{"color_name_en", R"("+++")"}, {"color_hex", R"("#FF6A13")"}}, "pla_basic", "ff6a13"},
        {{{"color_name_en", R"("+ +")"}, {"color_hex", R"("#")"}}, "pla_basic", "variant"},
        {{{"material", R"("Support for PLA/PETG")"}}, "support_for_pla_petg", "jade_white"},
    };
    for (const Case& c : cases) {
        auto records = load("[" + record(c.fields) + "]");
        ASSERT_TRUE(records) << records.error();
        ASSERT_EQ(records->size(), 1u);
        EXPECT_EQ(records->front().product_key, c.product_key);
        EXPECT_EQ(records->front().variant_key, c.variant_key);
    }
}

TEST(SeedBundle, OptionalKeysDefaultAndUnknownKeysAreIgnored) {
    // Optional means that the key may be absent; a null in its place fails the load, as the next
    // test shows. The diameter 3 also proves that a JSON integer is accepted for a floating-point
    // field.
    auto records = load("[" + record({{"comment", R"({"nested": [1, 2]})"}}, {"color_code"}) + ",\n" +
                        record({{"colors", R"(["#E94B3C", "#FFFFFF"])"}, {"diameter", "3"}}) + "]");
    ASSERT_TRUE(records) << records.error();
    ASSERT_EQ(records->size(), 2u);
    EXPECT_EQ((*records)[0].color_code, "");
    EXPECT_TRUE((*records)[0].colors.empty());
    EXPECT_EQ((*records)[1].colors, (std::vector<std::string>{"#E94B3C", "#FFFFFF"}));
    EXPECT_EQ((*records)[1].diameter, 3.0);

    auto empty = load("[]");
    ASSERT_TRUE(empty) << empty.error();
    EXPECT_TRUE(empty->empty());
}

TEST(SeedBundle, ReadingRuleViolationsFailTheWholeLoad) {
    struct Case {
        std::string name;
        std::string text;
        std::string fault;  // part of the reader's description
    };
    const std::string good = record();
    // Each case breaks one rule in an otherwise readable document. 9223372036854775808 is 2^63,
    // one more than a signed 64-bit integer holds, and must be refused rather than wrapped or
    // rounded.
    const Case cases[] = {
        {"missing required key", "[" + good + ",\n" + record({}, {"diameter"}) + "]", "missing field `diameter`"},
        {"missing manufacturer", "[" + record({}, {"manufacturer"}) + "]", "missing field `manufacturer`"},
        {"wrong type", "[" + record({{"material", "7"}}) + "]", "`material`"},
        {"null optional string", "[" + record({{"product_key", "null"}}) + "]", "`product_key`"},
        {"null colours", "[" + record({{"colors", "null"}}) + "]", "`colors`"},
        {"null required key", "[" + record({{"color_hex", "null"}}) + "]", "`color_hex`"},
        {"colour that is no string", "[" + record({{"colors", R"(["#FFF", 1])"}}) + "]", "`colors`"},
        {"fractional weight", "[" + record({{"empty_weight", "250.5"}}) + "]", "`empty_weight`"},
        {"weight beyond 64 bits", "[" + record({{"initial_weight", "9223372036854775808"}}) + "]",
         "`initial_weight`"},
        {"diameter as text", "[" + record({{"diameter", R"("1.75")"}}) + "]", "`diameter`"},
        {"duplicate key", "[" + record({{"material", R"("PLA", "material": "PETG")"}}) + "]", "duplicate key"},
        {"syntax error", "[" + good + ",]", "parse error"},
        {"not an array", good, "expected a sequence"},
        {"record that is no object", "[" + good + ", 5]", "expected struct TemplateData"},
    };
    for (const Case& c : cases) {
        auto records = load(c.text, "broken.json");
        ASSERT_FALSE(records) << c.name;
        EXPECT_TRUE(records.error().starts_with("JSON ungültig (broken.json): ")) << c.name << ": " << records.error();
        EXPECT_NE(records.error().find(c.fault), std::string::npos) << c.name << ": " << records.error();
        EXPECT_NE(records.error().find("line"), std::string::npos) << c.name << ": " << records.error();
        EXPECT_NE(records.error().find("column"), std::string::npos) << c.name << ": " << records.error();
    }
}

TEST(SeedBundle, FieldFaultsNameTheRecordsLine) {
    // Each record spans nine lines; the second starts on line 11.
    auto records = load("[\n" + record() + ",\n" + record({{"initial_weight", "1.5"}}) + "\n]");
    ASSERT_FALSE(records);
    EXPECT_NE(records.error().find("record 2 at line 11, column 1"), std::string::npos) << records.error();
}

TEST(SeedBundle, EntriesLoadInOrderAndOneBadEntryDiscardsAll) {
    const std::string first = "[" + record({{"material", R"("A")"}}) + "]";
    const std::string second = "[" + record({{"material", R"("B")"}}) + "," + record({{"material", R"("C")"}}) + "]";
    const SeedDocument both[] = {{"one.json", first}, {"two.json", second}};
    auto records = trolvin::load_seed_bundle(both);
    ASSERT_TRUE(records) << records.error();
    ASSERT_EQ(records->size(), 3u);
    EXPECT_EQ((*records)[0].material, "A");
    EXPECT_EQ((*records)[2].material, "C");

    // The first document is valid and read first, yet its record is not returned once the second
    // fails.
    const SeedDocument second_broken[] = {{"one.json", first}, {"two.json", "[{]"}};
    auto failed = trolvin::load_seed_bundle(second_broken);
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().starts_with("JSON ungültig (two.json): ")) << failed.error();
}

}  // namespace
