/*
 * Feeds the 3MF reader archives built in memory, and one from disk, and compares the whole summary
 * or error text it gives back. Figures come from the slice information, with the plates' G-code
 * giving what it lacks, and the print is named after its plate or else after the file. The later
 * tests patch header bytes of a good archive or set small limits, so that refusals can be reached
 * with little data.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "testing/print_file_test_support.h"
#include "core/print_files/print_file_errors.h"
#include "core/print_files/print_file_reader.h"

namespace trolvin::testing {
namespace {

constexpr std::string_view kSliceInfo = "Metadata/slice_info.config";

// Gives one plate a name, tied to it by its number. The name goes into the XML unescaped, so it
// must not contain characters such as &, < or a double quote.
std::string model_settings(int plate, std::string_view name) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n  <plate>\n    <metadata key=\"plater_id\" value=\"" +
           std::to_string(plate) + "\"/>\n    <metadata key=\"plater_name\" value=\"" + std::string(name) +
           "\"/>\n  </plate>\n</config>\n";
}

// An empty model: it makes an archive look like a project but adds no usage.
const std::string kModel = "<?xml version=\"1.0\"?><model unit=\"millimeter\"><resources/><build/></model>";

TEST(ThreeMfReader, OnePlateFromTheSliceInformation) {
    const std::string archive = zip_bytes({
        {"3D/3dmodel.model", kModel},
        {"Metadata/model_settings.config", model_settings(1, "Halter")},
        {std::string(kSliceInfo),
         slice_info({slice_info_plate(1, "5004", {{1, "PLA", "#00AE42FF", "12.94", "38.56"},
                                                  {2, "PETG", "#ffffff", "0.00", "0.00"},
                                                  {4, "TPU", "000000", "1.5", "4.02"}})})},
    });
    auto summary = summarise_three_mf_bytes(archive, "projekt.gcode.3mf");
    ASSERT_TRUE(summary) << summary.error();
    // The plate's name wins over "projekt" from the file name. Slot 2 used nothing and is left
    // out. The length is given in metres, so 12.94 becomes 12940 mm; "#00AE42FF" loses its alpha
    // and "000000" gains its #.
    const PrintFileSummary expected{"Halter", 5004,
                                    {PrintFilament{1, "PLA", "#00AE42", 38.56, 12940, false},
                                     PrintFilament{4, "TPU", "#000000", 4.02, 1500, false}}};
    EXPECT_EQ(*summary, expected);
}

TEST(ThreeMfReader, ReadsFromAFileOnDisk) {
    TempDir dir;
    // The length is an empty string here and must come out as unknown, not as 0. Without model
    // settings the print takes its name from the file.
    write_file(dir.path() / "Teil.3mf",
               zip_bytes({{std::string(kSliceInfo), slice_info({slice_info_plate(1, "60", {{1, "ASA", "#123456", "", "7"}})})}}));
    auto summary = summarise_print_file(dir.path() / "Teil.3mf");
    ASSERT_TRUE(summary) << summary.error();
    EXPECT_EQ(*summary, (PrintFileSummary{"Teil", 60, {PrintFilament{1, "ASA", "#123456", 7, std::nullopt, false}}}));
}

TEST(ThreeMfReader, PlatesThatAreUsedCountAsOnePrint) {
    struct Case {
        std::string label;
        std::vector<std::string> plates;
        PrintFileSummary expected;
    };
    // In the second row one plate lacks grams, so the 10 g of the other would be too low as a sum
    // and are dropped. The summed length gives them instead: 2000 mm of 1.75 mm filament are about
    // 4.81 cm³, times 1.24 g/cm³ makes 5.97 g. The time is unknown for the same reason, as one
    // plate gives none.
    const std::vector<Case> cases = {
        {"sums per slot and time",
         {slice_info_plate(1, "100", {{1, "PLA", "#FF0000", "1", "10"}}),
          slice_info_plate(2, "50", {{1, "PLA", "#FF0000", "2", "20"}, {2, "PETG", "#0000FF", "0.5", "5"}})},
         {"mehrere", 150,
          {PrintFilament{1, "PLA", "#FF0000", 30, 3000, false}, PrintFilament{2, "PETG", "#0000FF", 5, 500, false}}}},
        {"a plate without grams for a slot: the summed length gives them",
         {slice_info_plate(1, "100", {{1, "PLA", "#FF0000", "1", "10"}}),
          slice_info_plate(2, "", {{1, "PLA", "#FF0000", "1", ""}})},
         {"mehrere", std::nullopt, {PrintFilament{1, "PLA", "#FF0000", 5.97, 2000, true}}}},
        {"an unsliced plate is left out and the used one keeps its name",
         {slice_info_plate(1, "", {}), slice_info_plate(2, "70", {{3, "PLA", "#FF0000", "1", "3"}})},
         {"Zweite Platte", 70, {PrintFilament{3, "PLA", "#FF0000", 3, 1000, false}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Only plate 2 has a name. It is used when plate 2 is the only one with usage; where two
        // plates are used, the file name stands for the whole print.
        const std::string archive = zip_bytes({{std::string(kSliceInfo), slice_info(c.plates)},
                                               {"Metadata/model_settings.config", model_settings(2, "Zweite Platte")}});
        EXPECT_EQ(summarise_three_mf_bytes(archive, "mehrere.3mf"), c.expected);
    }
}

// The header separates its values by commas and the settings at the end by semicolons; in both,
// the position of a value is its slot. Weights stand before the moves and materials after them, so
// both ends have to be read. The text ends in a line break, so tests can append a line such as
// ";TIME:10".
const std::string kPlateGcode =
    "; HEADER_BLOCK_START\n; total filament weight [g] : 8.5,1.25\n; total filament length [mm] : 2800,410\n"
    "; HEADER_BLOCK_END\nG1 X1 E1\n; filament_type = PLA;PVA\n; filament_colour = #FFFFFF;#F0F0F0\n";

TEST(ThreeMfReader, TheGcodeInsideGivesTheFiguresTheSliceInformationLacks) {
    const PrintFilament white{1, "PLA", "#FFFFFF", 8.5, 2800, false};
    const PrintFilament support{2, "PVA", "#F0F0F0", 1.25, 410, false};
    struct Case {
        std::string label;
        std::vector<ZipEntry> entries;
        PrintFileSummary expected;
    };
    // In the first row the slice information lists only slot 1, without figures, so both slots
    // come from the G-code while the time stays 900. In the second, "plate_x.gcode" has no plate
    // number and its content is ignored. In the third the plates add up: 8.5 + 8.5 = 17 g, 2800 +
    // 2800 = 5600 mm and 10 + 5 = 15 s.
    const std::vector<Case> cases = {
        {"listed plate without usage, time from the slice information",
         {{std::string(kSliceInfo), slice_info({slice_info_plate(1, "900", {{1, "PLA", "#FFFFFF", "", ""}})})},
          {"Metadata/plate_1.gcode", kPlateGcode}},
         {"innen", 900, {white, support}}},
        {"no slice information: every plate's G-code",
         {{"3D/3dmodel.model", kModel}, {"Metadata/plate_2.gcode", kPlateGcode}, {"Metadata/plate_x.gcode", "junk"}},
         {"innen", std::nullopt, {white, support}}},
        {"two plates' G-code add up",
         {{"Metadata/plate_1.gcode", kPlateGcode + ";TIME:10\n"}, {"Metadata/plate_2.gcode", kPlateGcode + ";TIME:5\n"}},
         {"innen", 15, {PrintFilament{1, "PLA", "#FFFFFF", 17, 5600, false}, PrintFilament{2, "PVA", "#F0F0F0", 2.5, 820, false}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(summarise_three_mf_bytes(zip_bytes(c.entries), "innen.3mf"), c.expected);
    }
}

TEST(ThreeMfReader, APlateNamedCountsAlone) {
    // The two plates use different slots, materials and times, so any figure from the wrong plate
    // would show in the result.
    const std::string listed = zip_bytes({{std::string(kSliceInfo),
                                           slice_info({slice_info_plate(1, "100", {{1, "PLA", "#FF0000", "1", "10"}}),
                                                       slice_info_plate(2, "50", {{2, "PETG", "#0000FF", "0.5", "5"}})})}});
    const std::string gcode_only = zip_bytes({{"Metadata/plate_1.gcode", kPlateGcode + ";TIME:10\n"},
                                              {"Metadata/plate_2.gcode", kPlateGcode + ";TIME:5\n"}});
    struct Case {
        std::string label;
        // Only a reference, so both archives must be declared before the table and outlive it.
        const std::string& archive;
        std::uint32_t plate;
        PrintFileSummary expected;
    };
    const std::vector<Case> cases = {
        {"from the slice information", listed, 2, {"platte", 50, {PrintFilament{2, "PETG", "#0000FF", 5, 500, false}}}},
        {"from the plate's G-code alone", gcode_only, 1,
         {"platte", 10, {PrintFilament{1, "PLA", "#FFFFFF", 8.5, 2800, false}, PrintFilament{2, "PVA", "#F0F0F0", 1.25, 410, false}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The empty braces keep the default limits, which stand before the plate in the parameter
        // list.
        EXPECT_EQ(summarise_three_mf_bytes(c.archive, "platte.3mf", {}, c.plate), c.expected);
    }
    // A plate that is not in the file is an error; the reader must not fall back to the sum of the
    // others.
    auto missing = summarise_three_mf_bytes(listed, "platte.3mf", {}, 3);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "platte.3mf: Platte 3 fehlt in der Datei");
}

TEST(ThreeMfReader, AnUnslicedProjectHasNoUsage) {
    // The plate has a name but was never sliced: there is neither slice information nor G-code.
    // The archive itself is sound, so the answer is missing usage and not a damaged file.
    const std::string archive = zip_bytes({{"3D/3dmodel.model", kModel},
                                           {"Metadata/model_settings.config", model_settings(1, "Halter")}});
    EXPECT_EQ(summarise_three_mf_bytes(archive, "p.3mf"), std::unexpected(std::string(kNoUsageFound)));
}

// Offsets of the first entry's fields in the local header and the central directory.
constexpr std::size_t kLocalCrc = 14;
// The first local header starts at byte 0 of the archive, so the local offsets can be used as they
// are. The central one has to be added to the result of central_header.
constexpr std::size_t kLocalUncompressedSize = 22;
constexpr std::size_t kCentralUncompressedSize = 24;

// Writes the lowest byte first, as ZIP stores its numbers: 100 becomes the bytes 64 00 00 00 in
// hex. It overwrites in place, so the length and all other offsets stay valid; the four bytes must
// already exist.
void put_u32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Finds the first central directory entry by its signature. This relies on the same four bytes not
// turning up earlier, in the packed data.
std::size_t central_header(const std::string& bytes) { return bytes.find(std::string("PK\x01\x02", 4)); }

TEST(ThreeMfReader, DamagedArchivesAreRefused) {
    const std::string valid = zip_bytes({{std::string(kSliceInfo),
                                          slice_info({slice_info_plate(1, "60", {{1, "PLA", "#FFFFFF", "1", "3"}})})}});
    std::string wrong_crc = valid;
    // The checksum is stored twice, in the local header and at byte 16 of the central entry. Both
    // are set to the same wrong value, so the headers agree and only a check against the content
    // can fail.
    put_u32(wrong_crc, kLocalCrc, 0x12345678);
    put_u32(wrong_crc, central_header(wrong_crc) + 16, 0x12345678);
    std::string garbage(4096, '\0');
    // A fixed pattern, so a failure can be repeated. Each byte is 138 above the one before, modulo
    // 251, so a P (80) is followed by 218 and never by a K (75): no ZIP signature can occur.
    for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 7919 + 13) % 251);

    struct Case {
        std::string label;
        std::string bytes;
        std::string error;
    };
    // Half an archive lacks the end record that a ZIP reader starts from. In the XML row the first
    // 43 bytes are still well formed; the error is at byte 45, counted from 0, where the name
    // after "</" is config although filament is still open.
    const std::vector<Case> cases = {
        {"cut off", valid.substr(0, valid.size() / 2),
         damaged_file_error("d.3mf", "kein lesbares ZIP-Archiv (unvollständig oder kein 3MF)")},
        {"binary garbage", garbage, damaged_file_error("d.3mf", "kein lesbares ZIP-Archiv (unvollständig oder kein 3MF)")},
        {"empty", "", damaged_file_error("d.3mf", "kein lesbares ZIP-Archiv (unvollständig oder kein 3MF)")},
        {"XML that does not parse", zip_bytes({{std::string(kSliceInfo), "<config><plate><filament id=\"1\" used_g=\"3\"></config>"}}),
         damaged_file_error("d.3mf", "„Metadata/slice_info.config“ ist kein gültiges XML (Fehler bei Byte 45)")},
        {"checksum does not match", wrong_crc,
         damaged_file_error("d.3mf", "die Prüfsumme von „Metadata/slice_info.config“ stimmt nicht")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(summarise_three_mf_bytes(c.bytes, "d.3mf"), std::unexpected(c.error));
    }
}

TEST(ThreeMfReader, ZipBombsAreRefusedBeforeInflatingPastTheCap) {
    // Small caps, so that archives of a few kilobytes or a megabyte already cross them. Metadata
    // and G-code have separate caps, and the rows below test them separately.
    PrintFileLimits limits;
    limits.max_metadata_bytes = 64 * 1024;
    limits.max_inflated_gcode_bytes = 100 * 1024;
    limits.max_zip_entries = 20;

    // Compresses about a thousandfold.
    const std::string padding(1024 * 1024, ' ');
    // Blanks between tags are valid XML, so nothing but the size can be the reason for the
    // refusal.
    const std::string big_slice_info = "<config>" + padding + "</config>";
    // The entry claims 100 bytes but inflates to a megabyte.
    std::string lying = zip_bytes({{std::string(kSliceInfo), big_slice_info}});
    // Both headers are changed alike, so they do not contradict each other. The claim of 100 bytes
    // passes the 64 KB cap, which leaves only the count of bytes really inflated to stop the
    // entry.
    put_u32(lying, kLocalUncompressedSize, 100);
    put_u32(lying, central_header(lying) + kCentralUncompressedSize, 100);
    std::vector<ZipEntry> many;
    // One entry more than the 20 allowed. Their content is tiny, so only their number can lead to
    // the refusal.
    for (int i = 0; i < 21; ++i) many.push_back({"Metadata/part_" + std::to_string(i), "x"});
    // A little over 60 KB: one such plate stays below the cap of 100 KB and two together exceed
    // it, which shows that the cap applies to their sum. The semicolons form a single long comment
    // line.
    const std::string gcode_60k = kPlateGcode + std::string(60 * 1024, ';');

    struct Case {
        std::string label;
        std::string bytes;
        std::string error;
    };
    // A refused metadata entry is named in its message, whereas for G-code the message speaks of
    // the inflated G-code as a whole, because that cap is shared by the plates.
    const std::vector<Case> cases = {
        {"metadata entry claims more than its cap", zip_bytes({{std::string(kSliceInfo), big_slice_info}}),
         inflation_refused_error("b.3mf", "der Eintrag „Metadata/slice_info.config“", 64 * 1024)},
        {"metadata entry inflates beyond what it claims", lying,
         inflation_refused_error("b.3mf", "der Eintrag „Metadata/slice_info.config“", 64 * 1024)},
        {"plate G-code claims more than the cap",
         zip_bytes({{"Metadata/plate_1.gcode", kPlateGcode + padding}}),
         inflation_refused_error("b.3mf", kInflatedGcode, 100 * 1024)},
        {"plates' G-code together beyond the cap",
         zip_bytes({{"Metadata/plate_1.gcode", gcode_60k}, {"Metadata/plate_2.gcode", gcode_60k}}),
         inflation_refused_error("b.3mf", kInflatedGcode, 100 * 1024)},
        {"too many entries", zip_bytes(many),
         "Die Datei „b.3mf“ wird nicht entpackt: sie enthält 21 Einträge, erlaubt sind höchstens 20 (mögliche ZIP-Bombe)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(summarise_three_mf_bytes(c.bytes, "b.3mf", limits), std::unexpected(c.error));
    }
}

}  // namespace
}  // namespace trolvin::testing
