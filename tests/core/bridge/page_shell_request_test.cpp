#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/bridge/page_request.h"
#include "testing/spool_test_support.h"
#include "testing/test_support.h"

namespace fs = std::filesystem;

namespace trolvin::testing {
namespace {

TEST(PageShellRequest, FileOperationsComeBackToTheShellWithoutAPath) {
    TestAppContext app;
    using Kind = PageShellRequest::Kind;
    const struct {
        const char* message;
        Kind kind;
        std::string format;
    } cases[] = {
        {R"({"op":"export_spools","format":"csv-de"})", Kind::export_spools, "csv-de"},
        {R"({"op":"export_prints","format":"csv"})", Kind::export_prints, "csv"},
        {R"({"op":"export_journal","format":"json"})", Kind::export_journal, "json"},
        {R"({"op":"preview_import"})", Kind::preview_import, ""},
        {R"({"op":"import_chosen"})", Kind::import_chosen, ""},
        {R"({"op":"open_backup_folder"})", Kind::open_backup_folder, ""},
        {R"({"op":"choose_print_file"})", Kind::read_print_file, ""},
        {R"({"op":"read_dropped_file"})", Kind::read_dropped_file, ""},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.message);
        auto outcome = handle_page_request(expected.message, app);
        ASSERT_TRUE(std::holds_alternative<PageShellRequest>(outcome));
        EXPECT_EQ(std::get<PageShellRequest>(outcome).kind, expected.kind);
        EXPECT_EQ(std::get<PageShellRequest>(outcome).format, expected.format);
    }
    for (const char* op : {"export_spools", "export_prints", "export_journal"}) {
        auto no_format = handle_page_request(fmt::format(R"({{"op":"{}"}})", op), app);
        ASSERT_TRUE(std::holds_alternative<Result<std::string>>(no_format));
        EXPECT_EQ(std::get<Result<std::string>>(no_format).error(),
                  fmt::format("ungültige Nachricht `{}` an das Programm: missing field `format`", op));
    }
}

TEST(PageShellRequest, ThePageCannotNameAPathItself) {
    TestAppContext app;
    init_schema(app);
    for (const char* command : {"export_spools", "export_prints", "export_journal", "import_spools"}) {
        const std::string message = std::string(R"({"op":"invoke","command":")") + command +
                                    R"(","args":{"path":"/tmp/x.csv","format":"csv","dry_run":true}})";
        auto outcome = handle_page_request(message, app);
        ASSERT_TRUE(std::holds_alternative<Result<std::string>>(outcome));
        EXPECT_EQ(std::get<Result<std::string>>(outcome).error(),
                  fmt::format("command `{}` is not available to the page", command));
    }
}

TEST(PageShellRequest, TheChosenFileIsExportedPreviewedAndImportedByName) {
    TestAppContext app;
    init_schema(app);
    ASSERT_TRUE(call(app, "save_spool", {{"spool", sample_spool()}}));
    TempDir files;
    const fs::path file = files.path() / "bestand.json";

    auto exported = run_on_chosen_file({PageShellRequest::Kind::export_spools, "json"}, file, app);
    ASSERT_TRUE(exported) << exported.error();
    EXPECT_EQ(*exported, R"({"file":"bestand.json","count":1})");

    auto preview = run_on_chosen_file({PageShellRequest::Kind::preview_import, ""}, file, app);
    ASSERT_TRUE(preview) << preview.error();
    EXPECT_EQ(*preview, R"({"file":"bestand.json","new":0,"updated":1,"refused":[],"refused_total":0,)"
                        R"("unknown_columns":[],"format":"json","projects":{"new":0,"updated":0},)"
                        R"("prints":{"new":0,"updated":0},"journal":{"new":0,"updated":1},"not_in_file":0})");

    write_file(file, read_file(file).replace(read_file(file).find("Bambu Lab"), 9, "Prusa"));
    auto imported = run_on_chosen_file({PageShellRequest::Kind::import_chosen, ""}, file, app);
    ASSERT_TRUE(imported) << imported.error();
    EXPECT_EQ(call(app, "get_spools").value().at(0)["manufacturer"], "Prusa");

    // The prints and the journal go the same way, each to its own command.
    ASSERT_TRUE(call(app, "record_print", {{"print", {{"name", "Benchy"}, {"printed_at", "2026-12-15T14:30"},
                                                      {"duration_s", 60}, {"status", "done"},
                                                      {"usages", Json::array({{{"spool_id", 1}, {"grams", 3}}})}}}}));
    const struct {
        PageShellRequest::Kind kind;
        const char* answer;
        const char* starts;
    } exports[] = {
        {PageShellRequest::Kind::export_prints, R"({"file":"bestand.json","count":1})", "print_id,"},
        {PageShellRequest::Kind::export_journal, R"({"file":"bestand.json","count":2})", "id,at,"},
    };
    for (const auto& expected : exports) {
        auto written = run_on_chosen_file({expected.kind, "csv"}, file, app);
        ASSERT_TRUE(written) << written.error();
        EXPECT_EQ(*written, expected.answer);
        EXPECT_TRUE(read_file(file).starts_with(expected.starts)) << read_file(file);
    }
}

// The page gets what the sliced file uses, never where the file lies: its
// name alone comes with the summary.
TEST(PageShellRequest, AChosenPrintFileIsReadIntoItsSummary) {
    TestAppContext app;
    init_schema(app);
    const fs::path fixture = fs::path(TROLVIN_PRINT_FIXTURES) / "two_materials_equals_style.gcode";
    for (auto kind : {PageShellRequest::Kind::read_print_file, PageShellRequest::Kind::read_dropped_file}) {
        auto summary = run_on_chosen_file({kind, ""}, fixture, app);
        ASSERT_TRUE(summary) << summary.error();
        const Json answer = Json::parse(*summary);
        EXPECT_EQ(answer["file"], "two_materials_equals_style.gcode");
        ASSERT_TRUE(answer["filaments"].is_array());
        EXPECT_EQ(answer["filaments"].size(), 2u);
        EXPECT_EQ(summary->find(fixture.parent_path().string()), std::string::npos);
    }
}

}  // namespace
}  // namespace trolvin::testing
