/*
 * Holds the number side of the two CSV dialects to exact strings: looking a dialect up by name,
 * writing doubles and whole numbers as cell text, and parsing such text back. Writer and parser
 * are checked against each other, so what csv_number_text produces must parse to the same double
 * in the same dialect. Spellings the writer would not produce are refused, and the German messages
 * are compared word for word, so a changed wording fails just like a changed value.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/exchange/csv_dialect.h"
#include "core/exchange/csv_numbers.h"

namespace {

using trolvin::kCsvGerman;
using trolvin::kCsvRfc4180;

TEST(CsvDialectNamed, KnowsExactlyTheTwoFormatNames) {
    EXPECT_EQ(trolvin::csv_dialect_named("csv"), kCsvRfc4180);
    EXPECT_EQ(trolvin::csv_dialect_named("csv-de"), kCsvGerman);
    for (const char* other : {"json", "CSV", "csv-DE", "", "csv "}) {
        EXPECT_FALSE(trolvin::csv_dialect_named(other).has_value()) << other;
    }
}

// The dialects differ only in the decimal sign; the exponent is spelled alike, so 1.5e-7 is
// "1.5e-07" and "1,5e-07". 0.1 + 0.2 needs all its 17 digits, because "0.3" would read back as a
// different double.
TEST(CsvNumberText, IsTheShortestTextThatReadsBackInEachDialect) {
    struct Case {
        double value;
        std::string rfc;
        std::string german;
    };
    const Case cases[] = {
        {1.75, "1.75", "1,75"},
        {3.0, "3", "3"},
        {-0.5, "-0.5", "-0,5"},
        {0.1 + 0.2, "0.30000000000000004", "0,30000000000000004"},
        {1234567.25, "1234567.25", "1234567,25"},  // no grouping
        {1e20, "1e+20", "1e+20"},
        {1.5e-7, "1.5e-07", "1,5e-07"},
        {1.2345678901234568e+17, "1.2345678901234568e+17", "1,2345678901234568e+17"},
        {5e-324, "5e-324", "5e-324"},
        {-0.0, "-0", "-0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trolvin::csv_number_text(kCsvRfc4180, c.value), c.rfc);
        EXPECT_EQ(trolvin::csv_number_text(kCsvGerman, c.value), c.german);
        for (const auto& [dialect, text] : {std::pair{kCsvRfc4180, c.rfc}, std::pair{kCsvGerman, c.german}}) {
            const auto back = trolvin::parse_csv_number(dialect, text);
            ASSERT_TRUE(back.has_value()) << text << ": " << back.error();
            EXPECT_EQ(*back, c.value) << text;
            // -0.0 == 0.0 is true for doubles, so the comparison above cannot notice a lost minus
            // sign.
            EXPECT_EQ(std::signbit(*back), std::signbit(c.value)) << text;
        }
    }
    // NaN and both infinities become an empty cell. The parser refuses empty text, so a caller
    // must test for an empty cell before parsing.
    for (const double not_finite : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                    -std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(trolvin::csv_number_text(kCsvRfc4180, not_finite), "");
    }
}

TEST(ParseCsvNumber, RefusesWhatTheDialectDoesNotWrite) {
    struct Case {
        trolvin::CsvDialect dialect;
        std::string text;
        std::string reason;
    };
    const std::string point = " ist keine Zahl (Dezimaltrennzeichen ist der Punkt)";
    const std::string comma = " ist keine Zahl (Dezimaltrennzeichen ist das Komma)";
    // Two refusals are kept apart: text that is no number in this dialect, whose message names the
    // expected decimal sign, and a well-formed number too large for a double, such as 1e999.
    const Case cases[] = {
        {kCsvRfc4180, "1,5", "„1,5“" + point},
        {kCsvGerman, "1.5", "„1.5“" + comma},  // may be a grouped 15 in German
        {kCsvGerman, "1.234,5", "„1.234,5“" + comma},
        {kCsvRfc4180, "", "„“" + point},
        {kCsvRfc4180, "inf", "„inf“" + point},
        {kCsvRfc4180, "nan", "„nan“" + point},
        {kCsvRfc4180, "+1", "„+1“" + point},
        {kCsvRfc4180, " 1", "„ 1“" + point},
        {kCsvRfc4180, "1 ", "„1 “" + point},
        {kCsvRfc4180, "1e", "„1e“" + point},
        {kCsvRfc4180, "--1", "„--1“" + point},
        {kCsvRfc4180, "1-2", "„1-2“" + point},
        {kCsvRfc4180, "0x10", "„0x10“" + point},
        {kCsvGerman, "'5", "„'5“" + comma},
        {kCsvRfc4180, "1e999", "„1e999“ liegt außerhalb des Zahlenbereichs"},
    };
    for (const Case& c : cases) {
        const auto parsed = trolvin::parse_csv_number(c.dialect, c.text);
        ASSERT_FALSE(parsed.has_value()) << c.text << " read as " << *parsed;
        EXPECT_EQ(parsed.error(), c.reason);
    }
}

TEST(ParseCsvWhole, TakesPlainIntegersOnly) {
    EXPECT_EQ(trolvin::parse_csv_whole("-42"), -42);
    EXPECT_EQ(trolvin::parse_csv_whole("0"), 0);
    EXPECT_EQ(trolvin::parse_csv_whole("9223372036854775807"), std::numeric_limits<std::int64_t>::max());
    // The minimum's magnitude is one more than the maximum, so reading the digits first and
    // negating afterwards would overflow here.
    EXPECT_EQ(trolvin::parse_csv_whole(trolvin::csv_whole_text(std::numeric_limits<std::int64_t>::min())),
              std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(trolvin::parse_csv_whole("9223372036854775808").error(),
              "„9223372036854775808“ liegt außerhalb des Zahlenbereichs");
    for (const char* refused : {"", "1.0", "1,0", "+1", "1e3", " 1", "1 ", "-", "x"}) {
        const auto parsed = trolvin::parse_csv_whole(refused);
        ASSERT_FALSE(parsed.has_value()) << refused;
        EXPECT_EQ(parsed.error(), fmt::format("„{}“ ist keine ganze Zahl", refused));
    }
}

}  // namespace
