#include <gtest/gtest.h>

#include <string>

#include "core/support/text_keys.h"
#include "core/support/sha256.h"

namespace {

struct KeyCase {
    std::string input;
    std::string expected;
};

TEST(SlugKey, FollowsTheSlugRules) {
    const KeyCase cases[] = {
        {"PLA Basic", "pla_basic"},
        {"PLA Silk+", "pla_silk"},
        {"Support for PLA/PETG", "support_for_pla_petg"},
        {"TPU for AMS (68D)", "tpu_for_ams_68d"},
        {"PA6-CF", "pa6-cf"},
        {"Jade White", "jade_white"},
        {"#FF6A13", "ff6a13"},
        {"  padded\t", "padded"},
        {"a ( word ) b", "a_word_b"},         // bracketed word with blanks around it
        {"a + b", "a_b"},                     // dropped character between separators
        {"keep__two", "keep__two"},           // underscores present stay
        {"_edge_", "edge"},                   // leading and trailing underscores go
        {"a,b.c:d;e", "a_b_c_d_e"},
        {"Jade-Weiß", "jade-wei"},            // letters outside ASCII are dropped
        {"Straße Grün", "strae_grn"},
        {"ÉCRU", "cru"},
        {"a\u00a0b\u2003c", "a_b_c"},         // Unicode white space separates
        {"\u3000Mitte\u3000", "mitte"},       // and is trimmed
        {"\u212a", "k"},                      // KELVIN SIGN lower-cases to ASCII k
        {"+++", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(trolvin::slug_key(c.input), c.expected) << "input: " << c.input;
}

TEST(NaturalKey, FollowsTheNaturalKeyRules) {
    const KeyCase cases[] = {
        {"Jade White", "jade-white"},
        {"Jade-Weiß", "jade-weiß"},
        {"PLA Silk+", "pla-silk"},
        {"TPU for AMS (68D)", "tpu-for-ams-68d"},
        {" leading", "-leading"},             // no trimming
        {"tab\there", "tabhere"},             // only ASCII blanks become "-"
        {"ÄÖÜ", "äöü"},
        {"İstanbul", "istanbul"},             // lower-cases to i + combining dot; the mark is no letter
        {"ΣΟΦΟΣ", "σοφος"},                   // final sigma
        {"Grün²", "grün²"},                   // numeric (No) is kept
        {"Ⅻ", "ⅻ"},                           // letter number is kept
        {"#FF0000", "ff0000"},
        {"!!!", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(trolvin::natural_key(c.input), c.expected) << "input: " << c.input;
}

TEST(CodeKey, TrimsLowerCasesAndJoinsWithDashes) {
    const KeyCase cases[] = {
        {"AB 12 ", "ab-12"},
        {"10101", "10101"},
        {"  X+Y  Z", "x+y--z"},  // nothing is removed
        {"\u00a0Ä1\u00a0", "ä1"},
    };
    for (const auto& c : cases) EXPECT_EQ(trolvin::code_key(c.input), c.expected) << "input: " << c.input;
}

TEST(CollisionSuffix, IsTheStartOfTheDigestOfIdAndText) {
    // Reference digests computed outside the program.
    EXPECT_EQ(trolvin::collision_suffix(17, "#FF0000"), "0ce97c");
    EXPECT_EQ(trolvin::collision_suffix(8, "#00FF00"), "db8dde");
    EXPECT_EQ(trolvin::sha256_hex("a|b"), "0eab8a0a3380abf4c7d1fb0b43b66aafbb64a4b953e4eb2dccca579461912d0c");
}

TEST(DiameterText, IsTheShortestDecimalWithoutExponent) {
    EXPECT_EQ(trolvin::diameter_text(1.75), "1.75");
    EXPECT_EQ(trolvin::diameter_text(2.85), "2.85");
    EXPECT_EQ(trolvin::diameter_text(3.0), "3");
    EXPECT_EQ(trolvin::diameter_text(0.1), "0.1");
    EXPECT_EQ(trolvin::diameter_text(1e20), "100000000000000000000");
    EXPECT_EQ(trolvin::diameter_text(0.0001), "0.0001");
}

TEST(TextHelpers, BlankAndTrimUseUnicodeWhiteSpace) {
    EXPECT_TRUE(trolvin::is_blank(" \t\u00a0\u2003"));
    EXPECT_FALSE(trolvin::is_blank(" x "));
    EXPECT_EQ(trolvin::trim_white_space("\u3000 a b \n"), "a b");
}

// ASCII texts are trimmed without ICU: every ASCII character counts as blank
// exactly when ICU, asked through a text that is not ASCII, says it is.
TEST(TextHelpers, AsciiTextsTrimAsUnicodeWhiteSpaceDoes) {
    for (int code = 0; code < 0x80; ++code) {
        const std::string c(1, static_cast<char>(code));
        const bool unicode_space = trolvin::trim_white_space(c + "é") == "é";
        EXPECT_EQ(trolvin::is_blank(c), unicode_space) << code;
        EXPECT_EQ(trolvin::trim_white_space(c + "e" + c), unicode_space ? "e" : c + "e" + c) << code;
    }
}

}  // namespace
