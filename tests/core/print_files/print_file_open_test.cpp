/*
 * Checks what happens between a path and its summary: whether the file may be opened at all, which
 * format its extension selects, how a refusal is worded and what name the print gets. The files
 * are made in a temporary folder and read through summarise_print_file, so the checks cover the
 * whole way from disk. The message texts are compared in full, in German as the user sees them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/print_file_test_support.h"
#include "core/print_files/print_file_errors.h"
#include "core/print_files/print_file_formats.h"
#include "core/print_files/print_file_reader.h"

namespace trolvin::testing {
namespace {

namespace fs = std::filesystem;

// Opening must neither block (a FIFO without a writer) nor read forever (a
// device): only regular files are read.
TEST(PrintFileOpen, OnlyRegularFilesAreRead) {
    TempDir dir;
    // Nothing ever opens this pipe for writing, so a plain blocking open for reading would hang
    // the test instead of failing it.
    ASSERT_EQ(::mkfifo((dir.path() / "pipe.gcode").c_str(), 0600), 0);
    fs::create_directory(dir.path() / "folder.3mf");
    // The link itself has a harmless G-code name; what it leads to has no end. The refusal must
    // therefore look at the target, yet name the link.
    fs::create_symlink("/dev/zero", dir.path() / "zero.gcode");
    fs::copy_file(print_fixture("two_slots_header_style.gcode"), dir.path() / "real.gcode");
    fs::create_symlink(dir.path() / "real.gcode", dir.path() / "link.gcode");

    for (const std::string name : {"pipe.gcode", "folder.3mf", "zero.gcode"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(summarise_print_file(dir.path() / name), std::unexpected(not_regular_file_error(name)));
    }
    // A link to a regular file is that file.
    auto linked = summarise_print_file(dir.path() / "link.gcode");
    ASSERT_TRUE(linked) << linked.error();
    EXPECT_EQ(linked->filaments.size(), 2u);
}

TEST(PrintFileOpen, NamesTheProblemWithTheFileNameOnly) {
    TempDir dir;
    write_file(dir.path() / "modell.stl", "solid x\nendsolid x\n");
    // This content would be readable as G-code, as would that of druck.bgcode below. Both are
    // refused for their names alone.
    write_file(dir.path() / "ohne_endung", "; filament used [g] = 5\n");
    write_file(dir.path() / "druck.bgcode", "; filament used [g] = 5\n");
    // For "fehlt/innen.3mf" the folder is missing too, but the message still names only the last
    // part of the path.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"fehlt.gcode", "Die Datei „fehlt.gcode“ wurde nicht gefunden"},
        {"fehlt/innen.3mf", "Die Datei „innen.3mf“ wurde nicht gefunden"},
        {"modell.stl", unsupported_format_error("modell.stl")},
        {"ohne_endung", unsupported_format_error("ohne_endung")},
        {"druck.bgcode", unsupported_format_error("druck.bgcode")},
    };
    for (const auto& [name, error] : cases) {
        SCOPED_TRACE(name);
        const auto result = summarise_print_file(dir.path() / name);
        EXPECT_EQ(result, std::unexpected(error));
        EXPECT_EQ(result.error().find(dir.path().string()), std::string::npos);
    }
}

TEST(PrintFileOpen, ExtensionsDecideTheFormatWhateverTheirCase) {
    TempDir dir;
    const std::string gcode = "; filament used [g] = 5\n";
    write_file(dir.path() / "A.GCODE", gcode);
    write_file(dir.path() / "b.Gco", gcode);
    write_file(dir.path() / "c.g", gcode);
    write_file(dir.path() / "d.GCODE.GZ", gzip_bytes(gcode));
    // A single plate's G-code is enough for a readable 3MF; no slice information is needed.
    write_file(dir.path() / "e.3MF", zip_bytes({{"Metadata/plate_1.gcode", gcode}}));
    for (const std::string name : {"A.GCODE", "b.Gco", "c.g", "d.GCODE.GZ", "e.3MF"}) {
        SCOPED_TRACE(name);
        auto summary = summarise_print_file(dir.path() / name);
        ASSERT_TRUE(summary) << summary.error();
        // The names have one letter before the first dot, so that letter is the expected print
        // name. "d.GCODE.GZ" must lose both parts of its extension, in capitals too.
        EXPECT_EQ(summary->name, name.substr(0, 1));
        EXPECT_EQ(summary->filaments.at(0).grams, 5);
    }
    // A 3MF that is G-code inside is damaged, not read as text.
    write_file(dir.path() / "f.3mf", gcode);
    EXPECT_EQ(summarise_print_file(dir.path() / "f.3mf"),
              std::unexpected(damaged_file_error("f.3mf", "kein lesbares ZIP-Archiv (unvollständig oder kein 3MF)")));
}

TEST(PrintFileOpen, TheRefusalNamesEveryExtensionThatIsRead) {
    // The list is spelled out, so a change to the extensions named in the message has to be made
    // here as well.
    EXPECT_EQ(unsupported_format_error("modell.stl"),
              "Das Format der Datei „modell.stl“ wird nicht unterstützt; lesbar sind G-Code (.gcode, .gco, .g, "
              ".gcode.gz, .gco.gz) und 3MF (.3mf, .gcode.3mf)");
    // Each one named is read: a G-code name takes plain or gzip content, a 3MF name an archive.
    TempDir dir;
    const std::string gcode = "; filament used [g] = 5\n";
    for (const PrintFileExtension& extension : kPrintFileExtensions) {
        const std::string name = std::string("druck") + std::string(extension.text);
        SCOPED_TRACE(name);
        // The content has to fit the format given in the table: an archive for 3MF, packed text
        // for gzip, and plain text for what remains.
        const std::string content = extension.format == PrintFileFormat::three_mf
                                        ? zip_bytes({{"Metadata/plate_1.gcode", gcode}})
                                        : extension.format == PrintFileFormat::gzip_gcode ? gzip_bytes(gcode) : gcode;
        write_file(dir.path() / name, content);
        auto summary = summarise_print_file(dir.path() / name);
        ASSERT_TRUE(summary) << summary.error();
        // The extension goes as a whole: a two-part one must not leave its first part in the name.
        EXPECT_EQ(summary->name, "druck");
    }
}

TEST(PrintFileOpen, PrintNameFromTheFileName) {
    // Only a known extension is cut, so "v1.2.gcode" keeps its inner dot and gives "v1.2". A name
    // that is nothing but an extension stays whole, as cutting it would leave an empty name.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Halter.gcode.3mf", "Halter"}, {"Halter.3mf", "Halter"},   {"a/b/Benchy_0.2mm_PLA.gcode", "Benchy_0.2mm_PLA"},
        {"x.gcode.gz", "x"},             {"x.gco", "x"},             {"v1.2.gcode", "v1.2"},
        {".gcode", ".gcode"},            {"ohne", "ohne"},
    };
    for (const auto& [file, name] : cases) EXPECT_EQ(print_name_from_file_name(file), name) << file;
}

}  // namespace
}  // namespace trolvin::testing
