/*
 * Runs the read_print_file command from its JSON arguments to its JSON answer, including the
 * spools it proposes from those saved before. The fixture sets up the schema, and a test then
 * saves the spools it needs through save_spool and writes its print files to a temporary folder.
 * Successful answers are compared as exact text or field by field, errors mainly by the fragments
 * they must contain. The last test goes through the page's entry point, where the command has to
 * be refused.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bridge/command_table.h"
#include "core/bridge/page_request.h"
#include "testing/print_file_test_support.h"
#include "core/print_files/print_file_errors.h"
#include "testing/spool_test_support.h"

namespace trolvin::testing {
namespace {

class ReadPrintFileCommand : public ::testing::Test {
protected:
    void SetUp() override { init_schema(app); }

    // Returns the id of the saved spool, or 0 if saving failed. The failure is reported with
    // EXPECT because GoogleTest's ASSERT macros return without a value and so cannot be used in a
    // function that returns one.
    std::uint64_t save(std::string material, std::string color, double remaining) {
        Json spool = sample_spool();
        spool["type"] = std::move(material);
        spool["color"] = std::move(color);
        // With the total fixed at 1000, a spool saved with 1000 remaining counts as unopened and
        // one with less as open.
        spool["weight_total"] = 1000;
        spool["weight_remaining"] = remaining;
        auto saved = call(app, "save_spool", {{"spool", spool}});
        EXPECT_TRUE(saved) << saved.error();
        return saved ? (*saved)["id"].get<std::uint64_t>() : 0;
    }

    // GoogleTest builds a new fixture object for each test, so a test starts with its own context
    // and folder and saves its own spools.
    TestAppContext app;
    TempDir files;
};

TEST_F(ReadPrintFileCommand, AnswersTheSummaryWithProposedSpools) {
    // The order of the two saves matters: the expected answer below gives this spool's id as red -
    // 1, so it must be saved directly before the red one.
    save("PETG", "#00AE42", 1000);
    const std::uint64_t red = save("PLA Basic", "#FF0000", 500);
    const std::string path = print_fixture("two_materials_equals_style.gcode").string();

    // dispatch takes and gives JSON as text, which is what lets the order of the keys be compared.
    // The helper call, used in other tests, gives a parsed value.
    auto answer = dispatch("read_print_file", Json{{"path", path}}.dump(), app);
    ASSERT_TRUE(answer) << answer.error();
    // Key order is part of the answer; the PETG spool is unopened but the only one of its material.
    EXPECT_EQ(*answer, OrderedJson({
                                       {"name", "two_materials_equals_style"},
                                       {"duration_s", 3723},
                                       {"filaments",
                                        {{{"slot", 1},
                                          {"material", "PLA"},
                                          {"color", "#FF0000"},
                                          {"grams", 3.68},
                                          {"length_mm", 1234.56},
                                          {"proposed_spool_id", red},
                                          {"grams_estimated", false}},
                                         {{"slot", 3},
                                          {"material", "PETG"},
                                          {"color", "#00AE42"},
                                          {"grams", 2.41},
                                          {"length_mm", 789.01},
                                          {"proposed_spool_id", red - 1},
                                          {"grams_estimated", false}}}},
                                   })
                           .dump());
}

TEST_F(ReadPrintFileCommand, FiguresAreAnsweredToTheHundredthAndSlicerNamesFindTheirFamily) {
    const std::uint64_t tpu = save("TPU 95A", "#FFFFFF", 500);
    // 1.89346 m is 1893.4599999999998 mm in binary; the grams come from it at TPU's density.
    write_file(files.path() / "flex.gcode", ";Filament used: 1.89346m\n; filament_type = FLEX\n;TIME:60\n");
    auto answer = dispatch("read_print_file", Json{{"path", (files.path() / "flex.gcode").string()}}.dump(), app);
    ASSERT_TRUE(answer) << answer.error();
    // In the pattern, doubled braces stand for single ones and the lone {} takes the spool's id.
    // The grams fit 1.75 mm filament: 1893.46 mm are about 4.554 cm³, and times 1.21 g/cm³ that is
    // 5.51 g.
    EXPECT_EQ(*answer, fmt::format(R"({{"name":"flex","duration_s":60,"filaments":[{{"slot":1,"material":"FLEX",)"
                                   R"("color":null,"grams":5.51,"length_mm":1893.46,"proposed_spool_id":{},)"
                                   R"("grams_estimated":true}}]}})",
                                   tpu));
}

TEST_F(ReadPrintFileCommand, UnknownsAreNullAndUnmatchedSlotsStayOpen) {
    // A spool is in stock, so the missing proposal for the first slot comes from its missing
    // material and not from an empty list.
    save("PETG", "#00AE42", 1000);
    auto answer = call(app, "read_print_file", {{"path", print_fixture("length_only_flavor_style.gcode").string()}});
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ((*answer)["name"], "Halter");
    ASSERT_EQ((*answer)["filaments"].size(), 2u);
    const Json& first = (*answer)["filaments"][0];
    EXPECT_TRUE(first["material"].is_null());
    EXPECT_TRUE(first["color"].is_null());
    EXPECT_TRUE(first["proposed_spool_id"].is_null());
    // Grams are answered even without a material; the flag marks them as estimated rather than
    // read from the file.
    EXPECT_EQ(first["grams"], 4.47);
    EXPECT_EQ(first["grams_estimated"], true);

    // The file gives grams and a material but neither time nor length, so those two must be null
    // and not 0. The only spool saved is PETG, so nothing fits ABS.
    write_file(files.path() / "abs.gcode", "; filament used [g] = 3\n; filament_type = ABS\n");
    auto unmatched = call(app, "read_print_file", {{"path", (files.path() / "abs.gcode").string()}});
    ASSERT_TRUE(unmatched) << unmatched.error();
    EXPECT_TRUE((*unmatched)["duration_s"].is_null());
    EXPECT_TRUE((*unmatched)["filaments"][0]["proposed_spool_id"].is_null());
    EXPECT_TRUE((*unmatched)["filaments"][0]["length_mm"].is_null());
}

TEST_F(ReadPrintFileCommand, ErrorsNameTheKeyOrTheFile) {
    // Readable G-code, but without any figure for filament.
    write_file(files.path() / "leer.gcode", "G28\n");
    const std::string missing = (files.path() / "weg.gcode").string();
    const std::string empty = (files.path() / "leer.gcode").string();
    // A row lists fragments that must all occur in the message; the wording around them is left
    // open.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {R"({})", {"`path`", "`read_print_file`", "missing field `path`"}},
        {R"({"path": 5})", {"`path`", "`read_print_file`", "5"}},
        {R"({"path": null})", {"`path`", "`read_print_file`", "null"}},
        {R"({"path": ""})", {"`path`", "`read_print_file`", "empty path"}},
        {R"({"path": "a", "path": "b"})", {"`read_print_file`", "duplicate"}},
        {Json{{"path", missing}}.dump(), {"Die Datei „weg.gcode“ wurde nicht gefunden"}},
        {Json{{"path", empty}}.dump(), {std::string(kNoUsageFound)}},
    };
    for (const auto& [args, named] : cases) {
        SCOPED_TRACE(args);
        // The arguments go in as raw text because a Json object could not hold the key `path`
        // twice.
        auto answer = dispatch("read_print_file", args, app);
        ASSERT_FALSE(answer);
        for (const std::string& text : named) EXPECT_NE(answer.error().find(text), std::string::npos) << answer.error();
    }
    // The loop only looks for the text within the message; here the message must be exactly that
    // text, with nothing added around it.
    EXPECT_EQ(dispatch("read_print_file", Json{{"path", empty}}.dump(), app).error(), kNoUsageFound);
}

// The page never names a path of the user's files: the window's file chooser does.
TEST_F(ReadPrintFileCommand, ThePageMayNotCallIt) {
    // The path leads to a fixture that can be read, so the refusal can only be due to the command.
    const Json message = {{"op", "invoke"},
                          {"command", "read_print_file"},
                          {"args", {{"path", print_fixture("two_slots_header_style.gcode").string()}}}};
    const auto outcome = handle_page_request(message.dump(), app);
    const auto* answer = std::get_if<Result<std::string>>(&outcome);
    // get_if gives null when the outcome holds another alternative, so the test has to stop here
    // before the pointer is used.
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(*answer, std::unexpected(std::string("command `read_print_file` is not available to the page")));
    // Other commands still are.
    const auto spools = handle_page_request(R"({"op": "invoke", "command": "get_spools"})", app);
    // std::get throws if the outcome is not a command's result, which also fails the test.
    EXPECT_TRUE(std::get<Result<std::string>>(spools));
}

}  // namespace
}  // namespace trolvin::testing
