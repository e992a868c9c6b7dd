#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/inventory/table_order_key.h"

namespace trolvin::testing {
namespace {

struct Row {
    SortedValue value;
    const char* manufacturer;
    const char* name_en;
    std::int64_t id;
    int expected;  // the place the table gives it
};

SortedValue number(double value) { return {std::nullopt, value}; }
SortedValue text(std::string_view value) { return {value, std::nullopt}; }

// The rows sorted by their keys as SQLite sorts BLOBs (memcmp, then length).
std::vector<int> places(const std::vector<Row>& rows, bool descending) {
    std::vector<std::pair<std::string, int>> keyed;
    for (const Row& row : rows) {
        keyed.emplace_back(table_order_key(row.value, descending, row.manufacturer, row.name_en, row.id), row.expected);
    }
    std::sort(keyed.begin(), keyed.end());
    std::vector<int> out;
    for (const auto& [key, place] : keyed) out.push_back(place);
    return out;
}

TEST(TableOrderKeyTest, NumbersAsNumbersAfterTheMissingOnesThenMakerLabelAndId) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<Row> rows = {
        {number(100.0), "A", "x", 1, 6},
        {number(-0.0), "B", "x", 2, 4},
        {number(0.0), "A", "x", 3, 3},   // -0 and 0 are equal: the maker decides
        {number(-2.5), "A", "x", 4, 2},
        {number(-inf), "A", "x", 5, 0},  // no finite number: first, ties by maker, label, id
        {number(inf), "A", "x", 6, 1},
        {number(9.75), "A", "x", 7, 5},
        {number(1e300), "A", "x", 8, 7},
    };
    EXPECT_EQ(places(rows, false), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    // Descending turns the value round, not the ties: the missing ones last, in their order.
    EXPECT_EQ(places(rows, true), (std::vector<int>{7, 6, 5, 3, 4, 2, 0, 1}));
}

TEST(TableOrderKeyTest, TextsByUtf16CodeUnitsThenMakerLabelAndIdByBytes) {
    const std::vector<Row> rows = {
        {text("a\uFFFD"), "A", "x", 1, 5},
        {text("a\U0001F600"), "A", "x", 2, 4},  // a pair before U+FFFD
        {text("a"), "B", "x", 3, 1},
        {text(std::string_view("a\0b", 3)), "A", "x", 4, 3},  // a zero byte inside a text
        {text("a"), "A", "y", 5, 0},
        {text("a"), "B", "x", 12, 2},  // the same but for the id
    };
    EXPECT_EQ(places(rows, false), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(places(rows, true), (std::vector<int>{5, 4, 3, 0, 1, 2}));
}

}  // namespace
}  // namespace trolvin::testing
