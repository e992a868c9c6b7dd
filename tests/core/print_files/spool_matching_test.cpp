/*
 * Checks which spool is proposed for a filament of a print file. A fixed stock of overlapping
 * spools is put against a table of filaments, so that material, colour and remaining weight decide
 * in turn; two smaller tests then use stocks of their own for single rules. The expected values
 * are spool ids, or nothing when no spool may be proposed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/print_files/spool_matching.h"

namespace trolvin::testing {
namespace {

// The defaults make a one-colour spool of 1000 g, so a remaining weight of 1000 means unopened and
// anything less means open.
Spool spool(std::uint64_t id, std::string material, std::string color, double remaining, double total = 1000,
            std::vector<std::string> colors = {}) {
    Spool s;
    s.id = id;
    s.type = std::move(material);
    s.color = std::move(color);
    s.colors = std::move(colors);
    s.weight_remaining = remaining;
    s.weight_total = total;
    return s;
}

const std::vector<Spool>& stock() {
    // Built once and shared, never changed. The table below refers to these ids and weights, so
    // changing a spool here can change the answer of several rows.
    static const std::vector<Spool> spools = {
        spool(1, "PLA Basic", "#FF0000", 800),
        spool(2, "PLA Basic", "#F00000", 1000),  // unopened, nearly the same red
        spool(3, "PLA Matte", "#0000FF", 50),
        spool(4, "PETG HF", "#00AE42", 500),
        spool(5, "PLA-CF", "#000000", 900),
        spool(6, "PLA Basic", "#FE0101", 20),
        spool(7, "PLA Matte", "#FF0000", 800),
        spool(8, "PVA", "", 400),
        spool(9, "ASA", "#112233", 600, 1000, {"#112233", "#FFD700"}),  // two colours, one of them gold
        spool(10, "ASA", "#FF8800", 600),
        spool(11, "TPU 95A HF", "#FFFFFF", -5),  // estimate ran below zero
    };
    return spools;
}

struct MatchCase {
    std::string label;
    std::optional<std::string> material;
    std::optional<std::string> color;
    std::optional<double> grams;
    std::optional<std::uint64_t> expected;
};

TEST(SpoolMatching, ProposesBySameMaterialThenColourThenStock) {
    // The first three rows ask for the same red. For 10 g and 100 g spool 1 wins with 800 g left,
    // since spool 6 is another shade and holds only 20 g. For 900 g spool 1 falls short, so the
    // unopened spool 2 is expected despite its slightly different red.
    const std::vector<MatchCase> cases = {
        {"nearest colour, open, enough left", "PLA", "#FF0000", 10, 1},
        {"an open spool without enough gives way to one with enough", "PLA", "#FF0000", 100, 1},
        {"enough left outweighs open and the exact shade", "PLA", "#FF0000", 900, 2},
        {"the colour outweighs the stock", "PLA", "#0000FF", 100, 3},
        {"case, blanks and a colour without #", "  pla_basic ", "ff0000", 10, 1},
        {"the same material name decides between equal spools", "PLA Matte", "#FF0000", 10, 7},
        {"a variant of the family stands in", "PETG", "#00AE42", 10, 4},
        {"a colour with alpha", "PETG", "#00AE42FF", 10, 4},
        {"a filled material belongs to its polymer's family", "PLA-CF", "#000000", 10, 5},
        {"so a plain spool of the colour stands in for it", "PLA-CF", "#FF0000", 10, 1},
        {"a slicer's other name for a family", "FLEX", "#FFFFFF", 10, 11},
        {"a grade of the family", "TPU98A", "#FFFFFF", 10, 11},
        {"a trailing + is the same family", "PLA+", "#FF0000", 10, 1},
        // The open PLA-CF spool has enough and is of the family.
        {"no colour in the file: the stock decides", "PLA", std::nullopt, 850, 5},
        {"no colour in the file, more than any open spool holds", "PLA", std::nullopt, 950, 2},
        {"unknown grams: open and not empty", "PLA", std::nullopt, std::nullopt, 1},
        {"a spool without a colour is still proposed", "PVA", "#FFFFFF", 10, 8},
        {"any colour of a multi-colour spool counts", "ASA", "#FFD700", 10, 9},
        {"a spool below zero is still the only one of its material", "TPU", "#FFFFFF", 10, 11},
        {"no spool of the material", "ABS", "#FF0000", 10, std::nullopt},
        {"no material in the file", std::nullopt, "#FF0000", 10, std::nullopt},
        {"a blank material", " ", "#FF0000", 10, std::nullopt},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Slot, length and the estimate flag are the same in all rows, so only material, colour
        // and grams can make a difference.
        const PrintFilament filament{1, c.material, c.color, c.grams, std::nullopt, false};
        // Spools 1 and 7 suit a plain red "PLA" equally well; the first in the list, which also
        // has the lower id, is expected.
        EXPECT_EQ(propose_spool(filament, stock()), c.expected);
    }
}

TEST(SpoolMatching, AFarColourOfTheRightMaterialBeatsNoProposal) {
    const std::vector<Spool> spools = {spool(1, "PETG", "#FFFFFF", 500), spool(2, "PLA", "#000000", 500)};
    const PrintFilament black_petg{1, "PETG", "#000000", 10.0, std::nullopt, false};
    // The black PLA spool has exactly the right colour, but material comes first, so the white
    // PETG spool is proposed.
    EXPECT_EQ(propose_spool(black_petg, spools), 1u);
    EXPECT_EQ(propose_spool(black_petg, {}), std::nullopt);
}

TEST(SpoolMatching, ColoursBeyondTheToleranceOfTheNearestAreNotConsidered) {
    // The orange spool is open with plenty left, the gold one unopened: gold is
    // the file's colour, orange is clearly another.
    const std::vector<Spool> spools = {spool(1, "PLA", "#FF8800", 900), spool(2, "PLA", "#FFD700", 1000)};
    // Both spools hold far more than 10 g, so having enough cannot decide between them.
    const PrintFilament gold{1, "PLA", "#FFD700", 10.0, std::nullopt, false};
    EXPECT_EQ(propose_spool(gold, spools), 2u);
}

}  // namespace
}  // namespace trolvin::testing
