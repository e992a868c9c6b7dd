/*
 * Checks the shopping list that follows from a minimum stock per filament. A filament is not a row
 * of its own but a key of six parts joined by "|", so spools with equal parts count together.
 * Tests save spools first, then set minimums, because a minimum is accepted only for a key that is
 * known. The list then holds the filaments whose stock lies below their minimum, with the missing
 * number and the last price paid.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testing/spool_test_support.h"
#include "testing/test_support.h"

namespace trolvin::testing {
namespace {

// The sample spool's filament, as the page's grouped table keys it.
constexpr char kSampleKey[] = "Bambu Lab|PLA|Red|Rot|10200|#FF0000";

class RestockTest : public ::testing::Test {
protected:
    void SetUp() override { init_schema(app); }

    // Success is answered with null. A minimum of 0 removes the entry, so this also serves to
    // clear one.
    void set_min(const std::string& key, std::uint32_t min) {
        auto set = call(app, "set_min_stock", {{"key", key}, {"min", min}});
        ASSERT_TRUE(set) << set.error();
        EXPECT_TRUE(set->is_null());
    }

    Json restock_list() {
        auto list = call(app, "get_restock_list");
        EXPECT_TRUE(list) << list.error();
        return list.value_or(Json());
    }

    // Reads the table directly as "key=minimum", so a test sees what is stored without relying on
    // the commands under test.
    std::vector<std::string> minimum_rows() {
        SQLite::Database db = open_db(app);
        SQLite::Statement query(db, "SELECT filament_key, minimum FROM restock_minimums ORDER BY filament_key");
        std::vector<std::string> rows;
        while (query.executeStep()) rows.push_back(query.getColumn(0).getString() + "=" + query.getColumn(1).getString());
        return rows;
    }

    TestAppContext app;
};

TEST_F(RestockTest, AFilamentBelowItsMinimumIsListedWithItsStockAcrossSpools) {
    // Two spools of the same filament, one counted in the first number and one in the second: the
    // stock is 2, which with a minimum of 5 leaves 3 to buy.
    save_ok(app, sample_spool_stocked(1, 0));
    save_ok(app, sample_spool_stocked(0, 1));
    Json other_code = sample_spool_stocked(3, 0);  // another filament: only the colour code differs
    other_code["color_code"] = "10201";
    save_ok(app, other_code);
    Json no_code = sample_spool_stocked(0, 0);  // no colour code is an empty part of the key
    no_code.erase("color_code");
    save_ok(app, no_code);
    Json unwatched = sample_spool_stocked(0, 0);  // no minimum: never listed
    unwatched["manufacturer"] = "Prusament";
    save_ok(app, unwatched);

    set_min(kSampleKey, 5);
    // A stock of 3 against a minimum of 3 is enough; only a stock strictly below it is listed.
    set_min("Bambu Lab|PLA|Red|Rot|10201|#FF0000", 3);  // at its minimum: not listed
    set_min("Bambu Lab|PLA|Red|Rot||#FF0000", 1);

    // Takes the answer as text and parses it with kept key order, since the order of the fields is
    // checked too. The plain Json type sorts its keys and would hide a change.
    auto answer = dispatch("get_restock_list", "{}", app);
    ASSERT_TRUE(answer) << answer.error();
    const auto list = OrderedJson::parse(*answer);
    ASSERT_EQ(list.size(), 2u) << list.dump();
    std::vector<std::string> keys;
    for (const auto& [key, value] : list[0].items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"key", "manufacturer", "material", "color_name_en", "color_name_de",
                                              "color", "stock", "min", "to_buy", "last_price"}));
    // Parsed once more into the sorting type, so that this entry is compared by its values alone.
    EXPECT_EQ(Json::parse(list[1].dump()), (Json{{"key", "Bambu Lab|PLA|Red|Rot||#FF0000"},
                                                 {"manufacturer", "Bambu Lab"},
                                                 {"material", "PLA"},
                                                 {"color_name_en", "Red"},
                                                 {"color_name_de", "Rot"},
                                                 {"color", "#FF0000"},
                                                 {"stock", 0},
                                                 {"min", 1},
                                                 {"to_buy", 1},
                                                 {"last_price", 24.99}}));
    // Equal names: by key, in byte order ("1" before "|").
    EXPECT_EQ(list[0]["key"], std::string(kSampleKey));
    // The spool with code 10201 has 3 in stock; were it counted here, the filament would reach its
    // minimum of 5 and drop off the list.
    EXPECT_EQ(list[0]["stock"], 2);
    EXPECT_EQ(list[0]["to_buy"], 3);
}

TEST_F(RestockTest, LastPriceIsThatOfTheLatestPurchaseWithAPrice) {
    struct Bought {
        std::optional<double> price;
        std::optional<std::string> date;
    };
    struct Case {
        std::string label;
        std::vector<Bought> spools;  // saved in this order
        Json last_price;
    };
    // The saving order is chosen against the expected result where it matters: in the first case
    // the later purchase is saved first, so taking the newest row would give 20 instead of 25.
    // Rows without a price are passed over even with a later date, an undated price loses to a
    // dated one, and the saving order decides only on equal dates.
    const std::vector<Case> cases = {
        {"later purchase", {{25.0, "2024-06-01"}, {20.0, "2024-01-01"}}, 25.0},
        {"a later spool without price", {{20.0, "2024-01-01"}, {std::nullopt, "2025-01-01"}}, 20.0},
        {"a dated purchase before an undated one", {{22.0, "2023-01-01"}, {30.0, std::nullopt}}, 22.0},
        {"same day: the newer spool", {{20.0, "2024-03-03"}, {21.0, "2024-03-03"}}, 21.0},
        {"no price at all", {{std::nullopt, "2024-01-01"}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case needs its own database, as spools of an earlier case share the key and their
        // prices would count as well.
        TestAppContext fresh;
        init_schema(fresh);
        for (const Bought& bought : c.spools) {
            Json spool = sample_spool_stocked(0, 0);
            spool["price"] = bought.price ? Json(*bought.price) : Json(nullptr);
            spool["purchase_date"] = bought.date ? Json(*bought.date) : Json(nullptr);
            ASSERT_TRUE(call(fresh, "save_spool", {{"spool", spool}}));
        }
        // With no stock and a minimum of 1 the filament is sure to be listed, which is what makes
        // its last price visible.
        ASSERT_TRUE(call(fresh, "set_min_stock", {{"key", kSampleKey}, {"min", 1}}));
        auto list = call(fresh, "get_restock_list");
        ASSERT_TRUE(list) << list.error();
        ASSERT_EQ(list->size(), 1u);
        EXPECT_EQ((*list)[0]["last_price"], c.last_price);
    }
}

TEST_F(RestockTest, MinimumIsReplacedRemovedByZeroAndOutlivesTheSpools) {
    const Json spool = save_ok(app, sample_spool_stocked(0, 0));
    set_min(kSampleKey, 2);
    // The second value replaces the first: one row with 4, not two rows and not a sum.
    set_min(kSampleKey, 4);
    EXPECT_EQ(minimum_rows(), std::vector<std::string>{std::string(kSampleKey) + "=4"});
    auto minimums = call(app, "get_min_stocks");
    ASSERT_TRUE(minimums) << minimums.error();
    EXPECT_EQ(*minimums, (Json::array({Json{{"key", kSampleKey},
                                            {"min", 4},
                                            {"manufacturer", "Bambu Lab"},
                                            {"material", "PLA"},
                                            {"color_name_en", "Red"},
                                            {"color_name_de", "Rot"},
                                            {"color", "#FF0000"}}})));

    // With its last spool gone the filament is still to be bought, and its minimum can still change.
    ASSERT_TRUE(call(app, "delete_spool", {{"id", spool["id"]}}));
    // No spool has this key any more, yet it is accepted because a minimum for it is stored.
    set_min(kSampleKey, 6);
    Json list = restock_list();
    ASSERT_EQ(list.size(), 1u);
    // The names must still be answered with no spool left to take them from. The price is null, as
    // it belonged to the deleted spool.
    EXPECT_EQ(list[0]["manufacturer"], "Bambu Lab");
    EXPECT_EQ(list[0]["stock"], 0);
    EXPECT_EQ(list[0]["to_buy"], 6);
    EXPECT_EQ(list[0]["last_price"], nullptr);

    // Once removed, the filament leaves both lists, and no row with a minimum of 0 stays behind.
    set_min(kSampleKey, 0);
    EXPECT_TRUE(minimum_rows().empty());
    EXPECT_EQ(call(app, "get_min_stocks").value_or(Json()), Json::array());
    EXPECT_EQ(restock_list(), Json::array());
}

TEST_F(RestockTest, AKeyOfNoFilamentIsRefusedAndNothingIsStored) {
    save_ok(app, sample_spool_stocked(0, 0));
    // An empty key, one with five parts instead of six, and one differing only in case. The key
    // must match exactly, since the spool saved above would fit a looser comparison.
    for (const std::string key : {"", "Bambu Lab|PLA|Red|Rot|10200", "bambu lab|PLA|Red|Rot|10200|#FF0000"}) {
        SCOPED_TRACE(key);
        auto set = call(app, "set_min_stock", {{"key", key}, {"min", 3}});
        ASSERT_FALSE(set);
        EXPECT_EQ(set.error(), "Filament nicht gefunden");
    }
    EXPECT_TRUE(minimum_rows().empty());
}

}  // namespace
}  // namespace trolvin::testing
