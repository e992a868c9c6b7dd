/*
 * Pins the arithmetic that turns a host's report of a print into grams per tool. An unfinished job
 * counts only in part, by used against planned length or by a percentage, while a finished one
 * counts in full. Lengths are weighed with the diameter and material of the spool loaded in that
 * tool, with fallbacks where these are unknown; weights given by the host need no spool. The last
 * test ties the results to the bounds on the figures themselves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/printers/printer_figures.h"
#include "core/printers/printer_job_grams.h"

namespace trolvin::testing {
namespace {

// Worked by hand: a metre of 1.75 mm filament is π · 0.875² · 1000 mm³ =
// 2.40528 cm³, of 2.85 mm filament 6.37940 cm³; PLA 1.24 g/cm³, PETG 1.27.
constexpr double kMetrePla175 = 2.40528 * 1.24;
// The four weights come to about 2.98, 3.05, 7.91 and 8.10 g. They lie much further apart than the
// tolerance used below, so a mix-up of diameter or material cannot go unnoticed.
constexpr double kMetrePetg175 = 2.40528 * 1.27;
constexpr double kMetrePla285 = 6.37940 * 1.24;
constexpr double kMetrePetg285 = 6.37940 * 1.27;

// Compares by position, so the order of the tools matters. The size check returns from this helper
// before the loop could index past the end; the tolerance allows for the rounded constants above.
void expect_grams(const std::vector<ToolGrams>& actual, const std::vector<ToolGrams>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].tool, expected[i].tool);
        EXPECT_NEAR(actual[i].grams, expected[i].grams, 1e-3);
    }
}

TEST(PrinterJobGrams, ShareOfAJobThatDidNotFinish) {
    struct Case {
        std::string status;
        double printed, planned, share;
    };
    // A finished job counts as 1 whatever its figures, even 0 of 0. Otherwise the quotient is held
    // between 0 and 1, so 150 of 100 gives 1 and -5 of 100 gives 0, and a planned figure of zero
    // or less gives 0 instead of a division.
    const std::vector<Case> cases = {
        {"done", 10, 100, 1.0},      {"done", 0, 0, 1.0},         {"failed", 25, 100, 0.25},
        {"cancelled", 1, 4, 0.25},   {"cancelled", 150, 100, 1.0}, {"failed", -5, 100, 0.0},
        {"failed", 5, 0, 0.0},       {"failed", 5, -1, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status + " " + std::to_string(c.printed) + "/" + std::to_string(c.planned));
        EXPECT_DOUBLE_EQ(printed_share(c.status, c.printed, c.planned), c.share);
    }
}

TEST(PrinterJobGrams, MoonrakerFromMetadataElseFromTheUsedLength) {
    const ToolFilaments petg_175 = {{0, {1.75, "PETG"}}};
    const ToolFilaments pla_285 = {{0, {2.85, "PLA Basic"}}};
    struct Case {
        std::string label;
        std::optional<MoonrakerMetadata> metadata;
        double used_mm;
        std::string status;
        ToolFilaments tools;
        std::vector<ToolGrams> expected;
    };
    // The order of preference is weights per extruder, then the total for tool 0, then the used
    // length. With 1250 of 5000 mm the share is 0.25, so 10 and 4 g become 2.5 and 1 g. An
    // unfinished job without a planned length has no share to apply, so its weights are passed
    // over and the used length is weighed directly, without scaling it again.
    const std::vector<Case> cases = {
        {"done: the weights per extruder", MoonrakerMetadata{.filament_total_mm = 5000, .filament_weights_g = {10, 5.2}},
         4990, "done", {}, {{0, 10}, {1, 5.2}}},
        {"cancelled at a quarter of the length",
         MoonrakerMetadata{.filament_total_mm = 5000, .filament_weight_total_g = 14, .filament_weights_g = {10, 4}}, 1250,
         "cancelled", {}, {{0, 2.5}, {1, 1}}},
        {"failed: the total alone goes to the first tool",
         MoonrakerMetadata{.filament_total_mm = 4000, .filament_weight_total_g = 20}, 1000, "failed", {}, {{0, 5}}},
        {"done: the total without a length", MoonrakerMetadata{.filament_weight_total_g = 20}, 0, "done", {}, {{0, 20}}},
        {"more used than planned counts the whole file",
         MoonrakerMetadata{.filament_total_mm = 5000, .filament_weights_g = {10}}, 6000, "cancelled", {}, {{0, 10}}},
        {"no metadata: the spool's diameter and family", std::nullopt, 1000, "done", petg_175, {{0, kMetrePetg175}}},
        {"no metadata, stopped: the length is what was printed", std::nullopt, 1000, "cancelled", pla_285, {{0, kMetrePla285}}},
        {"weights that cannot be prorated: the length", MoonrakerMetadata{.filament_weights_g = {10}}, 1000, "failed", pla_285,
         {{0, kMetrePla285}}},
        {"no weights, no spool: the file's material", MoonrakerMetadata{.filament_types = {"PETG", "PLA"}}, 1000, "done", {},
         {{0, kMetrePetg175}}},
        {"a spool without diameter counts 1.75 mm", std::nullopt, 1000, "done", {{0, {0, "PLA"}}}, {{0, kMetrePla175}}},
        {"nothing used", std::nullopt, 0, "failed", petg_175, {}},
        {"a tool of no grams is left out", MoonrakerMetadata{.filament_total_mm = 10, .filament_weights_g = {0, 3}}, 10, "done",
         {}, {{1, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        expect_grams(moonraker_job_grams(c.metadata, c.used_mm, c.status, c.tools), c.expected);
    }
}

TEST(PrinterJobGrams, OctoPrintFromLengthOrVolumeTimesCompletion) {
    const ToolFilaments loaded = {{0, {2.85, "PETG"}}, {1, {1.75, "PLA"}}};
    struct Case {
        std::string label;
        std::vector<OctoPrintToolFilament> filament;
        std::optional<double> completion;
        std::string status;
        std::vector<ToolGrams> expected;
    };
    // Length wins over volume: the 9.9 in the first row has no effect, nor does its completion of
    // 99, since the job is done. A volume needs no diameter, so 2.0 cm³ of PLA is 2.48 g. A
    // cancelled job with unknown completion yields nothing rather than a guess.
    const std::vector<Case> cases = {
        {"done: each tool's length with its spool", {{0, 1000.0, 9.9}, {1, 2000.0, std::nullopt}}, 99, "done",
         {{0, kMetrePetg285}, {1, 2 * kMetrePla175}}},
        {"the volume where no length is given", {{1, std::nullopt, 2.0}}, std::nullopt, "done", {{1, 2.0 * 1.24}}},
        {"a tool without a spool: 1.75 mm PLA", {{3, 1000.0, std::nullopt}}, 100, "done", {{3, kMetrePla175}}},
        {"failed at half", {{0, 1000.0, std::nullopt}}, 50, "failed", {{0, kMetrePetg285 / 2}}},
        {"cancelled at a tenth", {{1, 1000.0, 2.4}}, 10, "cancelled", {{1, kMetrePla175 / 10}}},
        {"cancelled with no completion known", {{0, 1000.0, std::nullopt}}, std::nullopt, "cancelled", {}},
        {"neither length nor volume", {{0, std::nullopt, std::nullopt}}, 100, "done", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        expect_grams(octoprint_job_grams(c.filament, c.completion, c.status, loaded), c.expected);
    }
}

TEST(PrinterJobGrams, PrusaLinkFromTheSummaryTimesProgress) {
    const std::vector<double> grams = {12.34, 0, 2.25};
    // The position in the list is the tool number, so dropping the zero for tool 1 must not move
    // 2.25 g from tool 2 to tool 1.
    expect_grams(prusalink_job_grams(grams, 100, "done"), {{0, 12.34}, {2, 2.25}});
    expect_grams(prusalink_job_grams(grams, 40, "done"), {{0, 12.34}, {2, 2.25}});
    // Progress counts only when the job did not finish: 40 percent of 12.34 g is 4.936 g, and of
    // 2.25 g is 0.9 g.
    expect_grams(prusalink_job_grams(grams, 40, "cancelled"), {{0, 4.936}, {2, 0.9}});
    expect_grams(prusalink_job_grams(grams, 0, "failed"), {});
}

// The largest figures the decoders let through still make a weight within
// the bound, however thick and dense the spool (PEEK, the densest family).
TEST(PrinterJobGrams, TheLargestFiguresAHostMaySendStayWithinTheBound) {
    const ToolFilaments thick = {{0, {2.85, "PEEK"}}};
    // The last entry sets the largest used length against a planned 1 mm, so it stays within the
    // bound only if the share is capped at 1.
    const std::vector<std::vector<ToolGrams>> results = {
        octoprint_job_grams({{0, kMaxFilamentLengthMm, std::nullopt}}, 100, "done", thick),
        octoprint_job_grams({{0, std::nullopt, kMaxFilamentVolumeCm3}}, 100, "done", thick),
        moonraker_job_grams(std::nullopt, kMaxFilamentLengthMm, "done", thick),
        moonraker_job_grams(MoonrakerMetadata{.filament_total_mm = 1, .filament_weight_total_g = kMaxJobGrams},
                            kMaxFilamentLengthMm, "failed", thick),
    };
    for (const auto& grams : results) {
        // An empty result would make front() undefined, and the check against zero keeps a lost
        // weight from passing as one within the bound.
        ASSERT_EQ(grams.size(), 1u);
        EXPECT_GT(grams.front().grams, 0);
        EXPECT_LE(grams.front().grams, kMaxJobGrams);
    }
}

}  // namespace
}  // namespace trolvin::testing
