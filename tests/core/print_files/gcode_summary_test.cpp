/*
 * Runs G-code, from fixture files or built in memory, through `summarise_print_file` and
 * `summarise_gcode_bytes` and compares the name, print time and filament per slot. The first half
 * covers what the comment lines mean: slicer styles, missing fields and grams estimated from
 * length or volume. The second half covers which bytes get read: a first look at both ends, then
 * the head and tail windows, then the middle, steered by `PrintFileLimits`. Gzip input, overlong
 * lines and damaged data close the set.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/print_file_test_support.h"
#include "core/print_files/print_file_errors.h"
#include "core/print_files/print_file_reader.h"

namespace trolvin::testing {
namespace {

// Shortens the expected values in the tables. Slots count from 1, and `estimated` is true where
// the grams were calculated from a length or volume instead of being read from the file.
PrintFilament filament(std::uint32_t slot, std::optional<std::string> material, std::optional<std::string> color,
                       std::optional<double> grams, std::optional<double> length_mm, bool estimated = false) {
    return PrintFilament{slot, std::move(material), std::move(color), grams, length_mm, estimated};
}

// A fixture's file name and the whole summary it must give.
struct FamilyCase {
    std::string fixture;
    PrintFileSummary expected;
};

// One file in each comment style the slicer families write; unused slots are left out.
std::vector<FamilyCase> family_cases() {
    // The print name is the file name without its extension unless the file names its object, as
    // with `Halter` and `cube`. Times are in seconds, so 3723 is 1 h 2 min 3 s. For the file with
    // lengths only, 1500 mm of 1.75 mm filament is about 3608 mm³, which at 1.24 g/cm³ gives 4.47
    // g.
    return {
        {"two_materials_equals_style.gcode",
         {"two_materials_equals_style",
          3723,
          {filament(1, "PLA", "#FF0000", 3.68, 1234.56), filament(3, "PETG", "#00AE42", 2.41, 789.01)}}},
        {"two_slots_header_style.gcode",
         {"two_slots_header_style",
          3510,
          {filament(1, "PLA", "#000000", 12.89, 4321.5), filament(2, "PLA", "#F4EE2A", 0.36, 120.25)}}},
        // Length only: grams from 1.75 mm and PLA's density, marked as estimated.
        {"length_only_flavor_style.gcode",
         {"Halter", 3723, {filament(1, std::nullopt, std::nullopt, 4.47, 1500, true),
                           filament(2, std::nullopt, std::nullopt, 0.75, 250, true)}}},
        // Real files of a 5 mm cube. PrusaSlicer: 59.11 mm of 1.75 mm PLA, its
        // density left at 0, so PLA's 1.24: 0.18 g; 1m 33s.
        {"prusaslicer_2.5_cube.gcode",
         {"prusaslicer_2.5_cube", 93, {filament(1, "PLA", "#29B2B2", 0.18, 59.11, true)}}},
        // Slic3r: "20.4mm (0.1cm3)" of 3 mm filament, no material, no time: 0.18 g.
        {"slic3r_1.3_cube.gcode",
         {"slic3r_1.3_cube", std::nullopt, {filament(1, std::nullopt, "#FFFFFF", 0.18, 20.4, true)}}},
        // Cura, Griffin: 223 mm³ at PLA's 1.24 g/cm³ = 0.28 g; 145 s; the mesh names it.
        {"cura_4.13_griffin_cube.gcode",
         {"cube", 145, {filament(1, std::nullopt, std::nullopt, 0.28, std::nullopt, true)}}},
    };
}

TEST(GcodeSummary, ReadsEachSlicerFamilyFromFile) {
    for (const FamilyCase& c : family_cases()) {
        SCOPED_TRACE(c.fixture);
        auto summary = summarise_print_file(print_fixture(c.fixture));
        ASSERT_TRUE(summary) << summary.error();
        // Compares the entire summary, so an extra slot or a wrong `estimated` mark fails as well.
        EXPECT_EQ(*summary, c.expected);
    }
}

TEST(GcodeSummary, GzipCompressedFilesGiveTheSameSummary) {
    TempDir dir;
    for (const FamilyCase& c : family_cases()) {
        SCOPED_TRACE(c.fixture);
        const std::string compressed = gzip_bytes(read_file(print_fixture(c.fixture)));
        // Both names are built from this stem, since the expected print name has to come out the
        // same: `.gcode.gz` must be removed as a whole.
        const std::string stem = print_name_from_file_name(c.fixture);
        // By the name, and by the content of a file named as plain G-code.
        for (const std::string& name : {stem + ".gcode.gz", stem + ".gcode"}) {
            write_file(dir.path() / name, compressed);
            auto summary = summarise_print_file(dir.path() / name);
            ASSERT_TRUE(summary) << summary.error();
            EXPECT_EQ(*summary, c.expected);
        }
    }
}

// A G-code text with the summary or the error it must give. The texts are read under the name
// `t.gcode`, hence the print name `t` throughout.
struct TextCase {
    std::string label;
    std::string gcode;
    std::expected<PrintFileSummary, std::string> expected;
};

// Grams in the file win over calculated ones unless they are zero or below a hundredth. Otherwise
// they follow from length, diameter and density: 1000 mm of 1.75 mm filament is about 2.405 cm³,
// so 2.98 g with PLA's 1.24 g/cm³. With the file's own 2.85 mm and 1.1 g/cm³ it is 6.379 cm³ and
// 7.02 g. A volume needs no diameter: 4754 mm³ at 1.24 g/cm³ gives 5.89 g.
std::vector<TextCase> missing_field_cases() {
    // A text that shows no used slot is an error, even when it holds a time or a material.
    const auto no_usage = std::unexpected(std::string(kNoUsageFound));
    // A figure keeps its place in the list: in `-3, x, 2` the 2 belongs to slot 3. Griffin counts
    // from 0, so extruder 2 is slot 3. Two Slic3r usage lines in a row are slots 1 and 2, but with
    // a type line between them the later one replaces the earlier. Their grams come from the
    // length, not the rounded volume: 100 mm of PETG gives 0.31 g, where 0.2 cm³ would give only
    // about 0.25 g.
    return {
        {"grams only", "; filament used [g] = 5.5\n", PrintFileSummary{"t", std::nullopt, {filament(1, std::nullopt, std::nullopt, 5.5, std::nullopt)}}},
        {"length and material: the material's typical density",
         "; filament used [mm] = 1000\n; filament_type = PETG\n",
         PrintFileSummary{"t", std::nullopt, {filament(1, "PETG", std::nullopt, 3.05, 1000, true)}}},
        {"the file's own density and diameter win",
         "; filament used [mm] = 1000\n; filament_type = PLA\n; filament_density = 1.1\n; filament_diameter = 2.85\n",
         PrintFileSummary{"t", std::nullopt, {filament(1, "PLA", std::nullopt, 7.02, 1000, true)}}},
        {"zero grams beside a length (no density set in the slicer)",
         "; filament used [mm] = 1000\n; filament used [g] = 0.00\n; filament_type = ABS\n",
         PrintFileSummary{"t", std::nullopt, {filament(1, "ABS", std::nullopt, 2.5, 1000, true)}}},
        {"unknown filler family falls back to its polymer",
         "; filament used [mm] = 1000\n; filament_type = PETG-CF\n",
         PrintFileSummary{"t", std::nullopt, {filament(1, "PETG-CF", std::nullopt, 3.05, 1000, true)}}},
        {"unreadable colour and blank type are left out",
         "; filament used [g] = 2\n; filament_colour = red\n; filament_type = \n",
         PrintFileSummary{"t", std::nullopt, {filament(1, std::nullopt, std::nullopt, 2, std::nullopt)}}},
        {"shorter type list than slots", "; filament used [g] = 2, 3\n; filament_type = PLA\n",
         PrintFileSummary{"t", std::nullopt, {filament(1, "PLA", std::nullopt, 2, std::nullopt), filament(2, std::nullopt, std::nullopt, 3, std::nullopt)}}},
        {"Windows line ends, blanks before the comment, a later line overrides",
         "; filament used [g] = 1\r\n   ; FILAMENT USED [G] = 4.25\r\n;TIME:60\r\n",
         PrintFileSummary{"t", 60, {filament(1, std::nullopt, std::nullopt, 4.25, std::nullopt)}}},
        {"time in days", "; filament used [g] = 1\n; estimated printing time (normal mode) = 1d 0h 0m 5s\n",
         PrintFileSummary{"t", 86405, {filament(1, std::nullopt, std::nullopt, 1, std::nullopt)}}},
        {"a malformed time is none", "; filament used [g] = 1\n; estimated printing time (normal mode) = soon\n",
         PrintFileSummary{"t", std::nullopt, {filament(1, std::nullopt, std::nullopt, 1, std::nullopt)}}},
        {"negative and non-numeric figures count as missing", "; filament used [g] = -3, x, 2\n",
         PrintFileSummary{"t", std::nullopt, {filament(3, std::nullopt, std::nullopt, 2, std::nullopt)}}},
        {"lengths in metres come out to the hundredth", ";Filament used: 1.89346m\n; filament used [g] = 5.6789\n",
         PrintFileSummary{"t", std::nullopt, {filament(1, std::nullopt, std::nullopt, 5.68, 1893.46)}}},
        {"Slic3r: one line per extruder, each with its volume",
         "; filament used = 1829.2mm (4.4cm3)\n; filament used = 100.0mm (0.2cm3)\n; total filament cost = 0.0\n"
         "; filament_type = PLA;PETG\n",
         PrintFileSummary{"t", std::nullopt, {filament(1, "PLA", std::nullopt, 5.46, 1829.2, true),
                                              filament(2, "PETG", std::nullopt, 0.31, 100, true)}}},
        {"Slic3r: a later summary replaces an earlier one",
         "; filament used = 10mm (0.0cm3)\n; filament_type = PLA\n; filament used = 1829.2mm (4.4cm3)\n",
         PrintFileSummary{"t", std::nullopt, {filament(1, "PLA", std::nullopt, 5.46, 1829.2, true)}}},
        {"Griffin: volumes per extruder counted from 0, the material's GUID is no name",
         ";FLAVOR:Griffin\n;EXTRUDER_TRAIN.0.MATERIAL.VOLUME_USED:4754\n"
         ";EXTRUDER_TRAIN.0.MATERIAL.GUID:506c9f0d-e3aa-4bd4-b2d2-23e2425b1aa9\n"
         ";EXTRUDER_TRAIN.1.MATERIAL.VOLUME_USED:0\n;EXTRUDER_TRAIN.2.MATERIAL.VOLUME_USED:1000\n"
         ";PRINT.TIME:7410\n",
         PrintFileSummary{"t", 7410, {filament(1, std::nullopt, std::nullopt, 5.89, std::nullopt, true),
                                      filament(3, std::nullopt, std::nullopt, 1.24, std::nullopt, true)}}},
        {"Griffin: a material's density applies to its volume",
         ";EXTRUDER_TRAIN.0.MATERIAL.VOLUME_USED:1000\n; filament_type = TPU95A\n",
         PrintFileSummary{"t", std::nullopt, {filament(1, "TPU95A", std::nullopt, 1.21, std::nullopt, true)}}},
        {"Griffin: a malformed extruder number is no slot",
         ";EXTRUDER_TRAIN.x.MATERIAL.VOLUME_USED:1000\n;EXTRUDER_TRAIN.99999.MATERIAL.VOLUME_USED:1000\n", no_usage},
        {"figures below a hundredth are none: the length gives the grams",
         "; filament used [g] = 0.004, 0.003\n; filament used [mm] = 1000, 0.004\n",
         PrintFileSummary{"t", std::nullopt, {filament(1, std::nullopt, std::nullopt, 2.98, 1000, true)}}},
        {"types and time but no usage", "; filament_type = PLA\n;TIME:100\n", no_usage},
        {"every slot unused", "; filament used [g] = 0, 0\n; filament used [mm] = 0, 0\n", no_usage},
        {"a comment after code is not a summary", "G1 X1 E2 ; filament used [g] = 5\n", no_usage},
        {"empty file", "", no_usage},
        {"plain code", "G28\nG1 X10 Y10 E1\n", no_usage},
    };
}

TEST(GcodeSummary, FillsWhatItCanAndLeavesTheRestOut) {
    for (const TextCase& c : missing_field_cases()) {
        SCOPED_TRACE(c.label);
        // `expected` holds a summary or an error, so one comparison serves both kinds of row.
        EXPECT_EQ(summarise_gcode_bytes(c.gcode, "t.gcode"), c.expected);
    }
}

TEST(GcodeSummary, BinaryContentIsNotText) {
    // The length of 34 is passed because the text contains zero bytes; without it the string would
    // end at the first one, after five characters. It must change along with the literal. The
    // readable usage line at the end does not save the file from being refused.
    const std::string binary("GCDE\x01\x00\x00\x00\x02\x00; filament used [g] = 5\n", 34);
    EXPECT_EQ(summarise_gcode_bytes(binary, "model.gcode"), std::unexpected(not_text_error("model.gcode")));
}

// Filler of G-code moves without any comment.
std::string moves(std::size_t bytes) {
    // Adds whole lines of 14 bytes until the size is reached, so the result may be up to 13 bytes
    // longer than asked: `moves(300)` is 22 lines or 308 bytes.
    std::string text;
    while (text.size() < bytes) text += "G1 X1 Y2 E0.1\n";
    return text;
}

// Sets the size that the head window and the tail window each have, and leaves the other limits at
// their defaults.
PrintFileLimits small_window(std::size_t bytes) {
    PrintFileLimits limits;
    limits.window_bytes = bytes;
    return limits;
}

TEST(GcodeSummary, ReadsOnlyHeadAndTailWhenTheyHoldTheUsage) {
    // The middle's figure would be read if the whole file were; the summary sits in the tail.
    const std::string gcode = moves(300) + "; filament used [g] = 99\n" + moves(300) + "; filament used [g] = 7\n";
    auto summary = summarise_gcode_bytes(gcode, "t.gcode", small_window(100));
    ASSERT_TRUE(summary) << summary.error();
    EXPECT_EQ(summary->filaments.at(0).grams, 7);
    // With one window over everything the later line is still the one that counts.
    EXPECT_EQ(summarise_gcode_bytes(gcode, "t.gcode")->filaments.at(0).grams, 7);
}

TEST(GcodeSummary, StreamsTheMiddleWhenHeadAndTailHoldNoUsage) {
    // Only the ASA line lies in a 64-byte window. The usage and the PETG line have 504 bytes of
    // moves on either side, so they are found by streaming alone. PETG must win over ASA, which
    // shows that lines from the middle are applied after those from the head.
    const std::string gcode = "; filament_type = ASA\n" + moves(500) + "; filament used [g] = 12.34\n" +
                              "; filament_type = PETG\n" + moves(500);
    auto summary = summarise_gcode_bytes(gcode, "t.gcode", small_window(64));
    ASSERT_TRUE(summary) << summary.error();
    EXPECT_EQ(summary->filaments, std::vector{filament(1, "PETG", std::nullopt, 12.34, std::nullopt)});
}

// The head window holds the lines whose text lies within its bytes, the tail
// window those that start within its bytes; a line across an edge is never
// read cut off. When the tail holds the usage, a type line across the head's
// edge is not read at all; otherwise every line is read in full.
TEST(GcodeSummary, LinesAtTheWindowEdgesAreReadWholeOrNotAtAll) {
    constexpr std::size_t kWindow = 64;
    const std::string type_line = "; filament_type = PETG";        // cut off: "PE", "PET"
    const std::string usage_line = "; filament used [g] = 12.34";  // cut off: 12, 2.34
    // Moves both lines from three bytes before the edge to three bytes past it, in all 49
    // combinations, so that being off by one byte shows.
    for (int type_shift = -3; type_shift <= 3; ++type_shift) {
        for (int usage_shift = -3; usage_shift <= 3; ++usage_shift) {
            SCOPED_TRACE(::testing::Message() << "type line ends " << type_shift << " bytes after the head window, "
                                              << "usage line starts " << usage_shift << " after the tail window's start");
            // The filler, its line end and the type line add up to 64 + `type_shift` bytes. At
            // shift 0 the text ends exactly at the edge and its line end falls outside, which
            // still counts as inside. A negative shift wraps in the unsigned arithmetic, but the
            // sum comes out right: 64 - 22 - 3 - 1 = 38. The filler is a comment without a key.
            const std::string head = std::string(kWindow - type_line.size() + type_shift - 1, ';') + "\n" + type_line + "\n";
            // Keeps the two windows well apart, so that neither reaches the other's line.
            const std::string middle = moves(400);
            // The tail is 64 - `usage_shift` bytes long, and the tail window starts 64 bytes
            // before the end of the file. At shift 3 the tail has 61 bytes and the line starts 3
            // bytes into the window; at shift -3 it starts 3 bytes before it.
            const std::string tail = usage_line + "\n" + std::string(kWindow - usage_shift - usage_line.size() - 1, 'M');
            const std::string gcode = head + middle + tail;
            const bool type_in_head = type_shift <= 0;
            const bool usage_in_tail = usage_shift >= 0;

            auto summary = summarise_gcode_bytes(gcode, "t.gcode", small_window(kWindow));
            ASSERT_TRUE(summary) << summary.error();
            ASSERT_EQ(summary->filaments.size(), 1u);
            // The grams are right in every combination: a usage line cut by the edge is read in
            // full from the middle, never as 2.34.
            EXPECT_EQ(summary->filaments[0].grams, 12.34);
            // Without usage in the tail the middle is streamed, and the type line is met there
            // whole. The material is therefore missing only when the type line crosses the head's
            // edge and the tail holds the usage.
            const bool type_read = type_in_head || !usage_in_tail;
            EXPECT_EQ(summary->filaments[0].material, type_read ? std::optional<std::string>("PETG") : std::nullopt);
        }
    }
}

// A first look at either end; the whole windows only when it leaves the
// material, colour or time of a used slot open. Lines later in the file win.
TEST(GcodeSummary, TheWholeWindowsAreReadWhenTheFirstLookMissesSomething) {
    PrintFileLimits limits = small_window(256);
    // Smaller than the window, so that there is a stretch that only the second reading reaches.
    limits.first_look_bytes = 40;
    const std::string start = "; filament used [g] = 1\n";  // within the first 40 bytes
    const std::string end = "; filament_colour = #FF0000\n";  // within the last 40 bytes
    struct Case {
        std::string label;
        std::string head_rest;  // in the head window, past the first look
        std::string tail_rest;  // in the tail window, before the last look
        PrintFilament expected;
    };
    // In the first two rows the material is found only past the first look. The last two rows
    // repeat the usage to show the order in which the parts apply: 2 from the rest of the head
    // replaces the 1 at its start, and 3 from the tail replaces both.
    const std::vector<Case> cases = {
        {"material in the rest of the head", "; filament_type = PETG\n", "", filament(1, "PETG", "#FF0000", 1, std::nullopt)},
        {"material in the rest of the tail", "", "; filament_type = ASA\n", filament(1, "ASA", "#FF0000", 1, std::nullopt)},
        {"the rest of the head comes after its start", "; filament used [g] = 2\n; filament_type = PLA\n", "",
         filament(1, "PLA", "#FF0000", 2, std::nullopt)},
        {"the tail comes after the head", "; filament used [g] = 2\n; filament_type = PLA\n",
         "; filament used [g] = 3\n", filament(1, "PLA", "#FF0000", 3, std::nullopt)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The 70 bytes of moves beside `start` and `end` push the middle parts past the 40-byte
        // looks but keep them within the 256-byte windows. The 602 bytes in the centre keep the
        // windows from meeting.
        const std::string gcode = start + moves(60) + c.head_rest + moves(600) + c.tail_rest + moves(60) + end;
        auto summary = summarise_gcode_bytes(gcode, "t.gcode", limits);
        ASSERT_TRUE(summary) << summary.error();
        EXPECT_EQ(summary->filaments, std::vector{c.expected});
    }
}

// When the first look finds all a summary holds, it is the answer: a
// contradicting line further in is not read.
TEST(GcodeSummary, ACompleteFirstLookIsTheAnswer) {
    PrintFileLimits limits = small_window(256);
    limits.first_look_bytes = 60;
    // Time and usage fill the first 33 bytes, type and colour the last 50, so 60 bytes at either
    // end hold everything. The line with 2 g starts at byte 145, inside the 256-byte head window
    // but past the first look. A result of 2 would mean that the window was read without need.
    const std::string gcode = ";TIME:60\n; filament used [g] = 1\n" + moves(100) + "; filament used [g] = 2\n" +
                              moves(600) + "; filament_type = PLA\n; filament_colour = #00FF00\n";
    auto summary = summarise_gcode_bytes(gcode, "t.gcode", limits);
    ASSERT_TRUE(summary) << summary.error();
    EXPECT_EQ(*summary, (PrintFileSummary{"t", 60, {filament(1, "PLA", "#00FF00", 1, std::nullopt)}}));
}

TEST(GcodeSummary, OverlongLinesAreSkippedWithoutLosingTheNextOnes) {
    // One comment line of over 200,000 characters, with the only usage right after it. A reader
    // that lost its place in the long line would miss the usage.
    const std::string long_line = "; thumbnail " + std::string(200'000, 'A') + "\n";
    const std::string gcode = moves(100) + long_line + "; filament used [g] = 3\n" + moves(100);
    // Windows of 64 bytes reach only moves, so the long line is met while the middle is streamed.
    auto plain = summarise_gcode_bytes(gcode, "t.gcode", small_window(64));
    ASSERT_TRUE(plain) << plain.error();
    EXPECT_EQ(plain->filaments.at(0).grams, 3);
    // The same text has to survive the long line when it is inflated from gzip, here with the
    // default limits.
    auto compressed = summarise_gcode_bytes(gzip_bytes(gcode), "t.gcode.gz");
    ASSERT_TRUE(compressed) << compressed.error();
    EXPECT_EQ(compressed->filaments.at(0).grams, 3);
}

TEST(GcodeSummary, GzipMembersInARowAreOneText) {
    // A gzip file may consist of several members, which unpack to their texts joined together. The
    // usage is in the first and the materials in the second, so stopping after one member would
    // lose the types.
    const std::string gzip = gzip_bytes("; filament used [g] = 1.5, 2\n") + gzip_bytes("; filament_type = PLA;TPU\n");
    auto summary = summarise_gcode_bytes(gzip, "t.gcode.gz");
    ASSERT_TRUE(summary) << summary.error();
    EXPECT_EQ(summary->filaments, (std::vector{filament(1, "PLA", std::nullopt, 1.5, std::nullopt),
                                               filament(2, "TPU", std::nullopt, 2, std::nullopt)}));
}

TEST(GcodeSummary, DamagedOrOversizedGzipIsRefused) {
    // The added moves make the text longer than 5000 bytes and easy to compress, which the ratio
    // case needs.
    const std::string text = read_file(print_fixture("two_materials_equals_style.gcode")) + moves(5000);
    const std::string gzip = gzip_bytes(text);
    std::string corrupted = gzip;
    // Changes bytes 20 to 39, past gzip's fixed 10-byte header, so the file is still recognised as
    // gzip and fails while it is unpacked. XOR with a value other than zero is sure to change each
    // byte.
    for (std::size_t i = 20; i < 40; ++i) corrupted[i] = static_cast<char>(corrupted[i] ^ 0x5A);
    // The moves pack far better than 2:1.
    PrintFileLimits tight;
    // Lowered together with the ratio so that a text of this small size already runs into the
    // limit.
    tight.gzip_ratio_free_bytes = 4096;
    tight.max_gzip_ratio = 2;

    struct Case {
        std::string label;
        std::string bytes;
        PrintFileLimits limits;
        std::string error;
    };
    // A gzip member ends with an 8-byte trailer, so cutting 4 bytes leaves the packed data whole
    // and still counts as incomplete. Bytes after a member that do not start another one are an
    // error and are not ignored. Data that ends too early and data that is wrong get different
    // messages.
    const std::vector<Case> cases = {
        {"cut off", gzip.substr(0, gzip.size() / 2), {}, damaged_file_error("t.gcode.gz", "die gzip-Daten sind unvollständig")},
        {"no trailer", gzip.substr(0, gzip.size() - 4), {}, damaged_file_error("t.gcode.gz", "die gzip-Daten sind unvollständig")},
        {"bytes changed", corrupted, {}, damaged_file_error("t.gcode.gz", "die gzip-Daten sind fehlerhaft")},
        {"garbage after a member", gzip + "garbage", {}, damaged_file_error("t.gcode.gz", "die gzip-Daten sind fehlerhaft")},
        {"inflates beyond the ratio", gzip, tight, inflation_ratio_refused_error("t.gcode.gz", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Damage yields only the error, with no summary of the part that could still be unpacked.
        EXPECT_EQ(summarise_gcode_bytes(c.bytes, "t.gcode.gz", c.limits), std::unexpected(c.error));
    }
}

}  // namespace
}  // namespace trolvin::testing
