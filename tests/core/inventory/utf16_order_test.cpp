#include <gtest/gtest.h>

#include <string>

#include "core/inventory/utf16_order.h"

namespace trolvin::testing {
namespace {

int sign(int value) { return (value > 0) - (value < 0); }

// As JavaScript's < on strings: UTF-16 code units, which differs from UTF-8
// byte order only for a pair (above U+FFFF) against U+E000..U+FFFF.
TEST(Utf16OrderTest, OrdersByUtf16CodeUnits) {
    struct Case {
        std::string a;
        std::string b;
        int expected;
    };
    const Case cases[] = {
        {"", "", 0},
        {"", "a", -1},
        {"a", "ab", -1},
        {"B", "a", -1},
        {"z", "\u00e9", -1},
        {"\U0001F600", "\uFFFD", -1},        // pair D83D before FFFD; bytes say the opposite
        {"x\U00010000", "x\uE000", -1},      // the first pair before the first private-use character
        {"\uD7FF", "\U00010000", -1},        // still below the pairs
        {"\U0001F600", "\U0001F601", -1},
        {"Grün \U0001F600", "Grün \uFFFF", -1},
        {"same", "same", 0},
        {std::string("a\xFE"), std::string("a\xFF"), -1},  // no UTF-8: bytes
        {std::string("a\xFF"), "a\U0001F600", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        EXPECT_EQ(sign(compare_utf16_order(c.a, c.b)), c.expected);
        EXPECT_EQ(sign(compare_utf16_order(c.b, c.a)), -c.expected);
    }
}

}  // namespace
}  // namespace trolvin::testing
