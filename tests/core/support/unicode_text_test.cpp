#include "core/support/unicode_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using trolvin::load_unicode_library;

// A library that cannot be loaded, or one of another kind, is refused in words
// naming the file, never called into.
TEST(UnicodeText, UnloadableLibraryIsRefusedInWords) {
    struct Case {
        const char* file_name;
        const char* reason;
    };
    const Case cases[] = {
        {"libtrolvin-no-such-library.so.0", "libtrolvin-no-such-library.so.0"},
        {"libc.so.6", "fehlt"},
    };
    for (const Case& c : cases) {
        const auto loaded = load_unicode_library(c.file_name);
        ASSERT_FALSE(loaded.has_value()) << c.file_name;
        EXPECT_NE(loaded.error().find("Texte können nicht verarbeitet werden: ICU ("), std::string::npos) << loaded.error();
        EXPECT_NE(loaded.error().find(c.reason), std::string::npos) << loaded.error();
    }
}

// The conversions and mappings ICU's string class made, through its C functions.
TEST(UnicodeText, ConversionsAndMappings) {
    using trolvin::utf16_of;
    using trolvin::utf8_of;
    EXPECT_EQ(utf16_of("Grün 🧵"), u"Grün 🧵");
    EXPECT_EQ(utf8_of(u"Grün 🧵"), "Grün 🧵");
    // An ill-formed byte and a surrogate encoded in UTF-8 become U+FFFD.
    EXPECT_EQ(utf16_of("a\xff" "b\xed\xa0\x80"), u"a\uFFFDb\uFFFD\uFFFD\uFFFD");
    // Full mappings: ß becomes two letters, İ two code points, final sigma by context.
    EXPECT_EQ(utf8_of(trolvin::upper_case(utf16_of("straße"))), "STRASSE");
    EXPECT_EQ(utf8_of(trolvin::lower_case(utf16_of("İ"))), "i̇");
    EXPECT_EQ(utf8_of(trolvin::lower_case(utf16_of("ΟΔΟΣ"))), "οδος");
    // A text longer than the first guess of the result's room.
    EXPECT_EQ(utf8_of(trolvin::upper_case(utf16_of(std::string(40, 'x') + "ßßßßßßßßßß"))),
              std::string(40, 'X') + std::string(20, 'S'));
    EXPECT_EQ(utf8_of(trolvin::decomposed(utf16_of("é"))), "e\u0301");
}

}  // namespace
