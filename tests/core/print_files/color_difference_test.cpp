/*
 * Checks the colour functions against known values: the CIEDE2000 distance between two Lab
 * colours, the conversion from sRGB to Lab, and the reading and writing of hex colours. They form
 * one chain, in which a hex text is parsed to an Rgb, to_lab converts it and ciede2000 compares
 * two results. The tests check each link on its own, so a failure points to the step that is
 * wrong.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/print_files/color_difference.h"

namespace trolvin::testing {
namespace {

struct DifferenceCase {
    Lab first;
    Lab second;
    double expected;
};

// Pairs from Sharma, Wu and Dalal's published test data, chosen for the cases
// that implementations get wrong: hue differences across 0°, the mean hue
// near 180°, neutral colours, and very dark colours.
TEST(ColorDifference, Ciede2000MatchesThePublishedTestData) {
    // The two pairs with 2.4900 differ only in the last b, 0.0009 against 0.0011. The hue
    // difference is just under 180° in one and just over it in the other, which turns the mean hue
    // round and moves the result from 7.1792 to 7.2195.
    const std::vector<DifferenceCase> cases = {
        {{50.0000, 2.6772, -79.7751}, {50.0000, 0.0000, -82.7485}, 2.0425},
        {{50.0000, -1.3802, -84.2814}, {50.0000, 0.0000, -82.7485}, 1.0000},
        {{50.0000, 0.0000, 0.0000}, {50.0000, -1.0000, 2.0000}, 2.3669},
        {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0009}, 7.1792},
        {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0011}, 7.2195},
        {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0011, -2.4900}, 4.7461},
        {{50.0000, 2.5000, 0.0000}, {73.0000, 25.0000, -18.0000}, 27.1492},
        {{50.0000, 2.5000, 0.0000}, {56.0000, -27.0000, -3.0000}, 31.9030},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
        {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
        {{90.9257, -0.5406, -0.9208}, {88.6381, -0.8985, -0.7239}, 1.5381},
        {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
    };
    for (const DifferenceCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first.l << " " << c.first.a << " " << c.first.b);
        // Half a unit of the fourth decimal, the precision of the expected figures.
        EXPECT_NEAR(ciede2000(c.first, c.second), c.expected, 5e-5);
        // The distance must not depend on the order of the colours, although the hue difference
        // changes its sign.
        EXPECT_NEAR(ciede2000(c.second, c.first), c.expected, 5e-5);
    }
}

TEST(ColorDifference, SrgbToLabUnderD65) {
    // White and grey must come out with a and b at 0, which holds only if the white point fits the
    // conversion matrix. Grey 128 gives 53.59 and not about 50, because sRGB values are not
    // linear.
    const struct {
        Rgb rgb;
        Lab lab;
    } cases[] = {
        {{255, 255, 255}, {100.0, 0.0, 0.0}},
        {{0, 0, 0}, {0.0, 0.0, 0.0}},
        {{255, 0, 0}, {53.24, 80.09, 67.20}},
        {{0, 0, 255}, {32.30, 79.19, -107.86}},
        {{128, 128, 128}, {53.59, 0.0, 0.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(hex_text(c.rgb));
        const Lab lab = to_lab(c.rgb);
        EXPECT_NEAR(lab.l, c.lab.l, 0.01);
        EXPECT_NEAR(lab.a, c.lab.a, 0.01);
        EXPECT_NEAR(lab.b, c.lab.b, 0.01);
    }
}

TEST(ColorDifference, HexColoursAsSlicersAndTheInventoryWriteThem) {
    // Three, six or eight digits are read, with or without one "#" and with blanks around them.
    // Three digits are doubled, so F0A becomes FF, 00, AA; of eight the last two are dropped.
    // "red" has the right length, but r is no hex digit.
    const std::vector<std::pair<std::string, std::optional<Rgb>>> cases = {
        {"#00AE42", Rgb{0x00, 0xAE, 0x42}},   {"00ae42", Rgb{0x00, 0xAE, 0x42}},
        {" #00AE42\r", Rgb{0x00, 0xAE, 0x42}}, {"#00AE42FF", Rgb{0x00, 0xAE, 0x42}},
        {"#F0A", Rgb{0xFF, 0x00, 0xAA}},       {"", std::nullopt},
        {"#", std::nullopt},                   {"#00AE4", std::nullopt},
        {"#00AE42F", std::nullopt},            {"#00AG42", std::nullopt},
        {"red", std::nullopt},                 {"##00AE42", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parse_hex_color(text), expected);
    }
    // 0x0A must keep its leading zero, or the text would have five digits.
    EXPECT_EQ(hex_text(Rgb{0x0A, 0xBC, 0xFF}), "#0ABCFF");
}

}  // namespace
}  // namespace trolvin::testing
