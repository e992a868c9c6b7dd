/*
 * Checks the operations for which the shell, not the page, supplies the file.
 * `handle_page_request` turns such a message into a `PageShellRequest` with a row of the operation
 * table and a format; once a file is chosen, `run_on_chosen_file` runs the row's command on it and
 * answers with the file's name. The first tests cover that path and the refusal of paths sent by
 * the page. The later ones compare `kShellOperations` with the command table and the page's
 * JavaScript, and the dialog's filter with the extensions the print file reader takes.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "core/bridge/command_table.h"
#include "core/bridge/page_request.h"
#include "core/bridge/shell_operations.h"
#include "core/print_files/print_file_formats.h"
#include "testing/spool_test_support.h"
#include "testing/test_support.h"

namespace fs = std::filesystem;

namespace trolvin::testing {
namespace {

TEST(PageShellRequest, FileOperationsComeBackToTheShellWithoutAPath) {
    TestAppContext app;
    // `preview_import` and `import_chosen` share the command `import_spools` and differ in their
    // source: the first asks for a file, the second takes the one already previewed.
    // `open_backup_folder` has no command, as no file is involved.
    const struct {
        const char* message;
        std::string_view command;
        FileSource source;
        std::string format;
    } cases[] = {
        {R"({"op":"export_spools","format":"csv-de"})", "export_spools", FileSource::save_dialog, "csv-de"},
        {R"({"op":"export_prints","format":"csv"})", "export_prints", FileSource::save_dialog, "csv"},
        {R"({"op":"export_journal","format":"json"})", "export_journal", FileSource::save_dialog, "json"},
        {R"({"op":"preview_import"})", "import_spools", FileSource::open_dialog, ""},
        {R"({"op":"import_chosen"})", "import_spools", FileSource::previewed_file, ""},
        {R"({"op":"open_backup_folder"})", "", FileSource::backup_folder, ""},
        {R"({"op":"choose_print_file"})", "read_print_file", FileSource::open_dialog, ""},
        {R"({"op":"read_dropped_file"})", "read_print_file", FileSource::dropped_file, ""},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.message);
        auto outcome = handle_page_request(expected.message, app);
        ASSERT_TRUE(std::holds_alternative<PageShellRequest>(outcome));
        EXPECT_EQ(std::get<PageShellRequest>(outcome).operation->command, expected.command);
        EXPECT_EQ(std::get<PageShellRequest>(outcome).operation->source, expected.source);
        EXPECT_EQ(std::get<PageShellRequest>(outcome).format, expected.format);
    }
    for (const char* op : {"export_spools", "export_prints", "export_journal"}) {
        // Doubled braces are literal ones for `fmt::format`, so the message reads
        // {"op":"export_spools"}. Without a format the shell gets no request at all, and the error
        // names both the op and the field.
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
        // The message carries a path and a format, and the schema exists, so the refusal rests on
        // the command itself and not on something it lacks.
        const std::string message = std::string(R"({"op":"invoke","command":")") + command +
                                    R"(","args":{"path":"/tmp/x.csv","format":"csv","dry_run":true}})";
        auto outcome = handle_page_request(message, app);
        ASSERT_TRUE(std::holds_alternative<Result<std::string>>(outcome));
        EXPECT_EQ(std::get<Result<std::string>>(outcome).error(),
                  fmt::format("command `{}` is not available to the page", command));
    }
}

// Builds the request directly from the table, without a message. An unknown op is reported but not
// stopped, because gtest's fatal assertions need a function returning void; the request then holds
// a null operation.
PageShellRequest request_for(std::string_view op, std::string format = "") {
    const ShellOperation* operation = find_shell_operation(op);
    EXPECT_NE(operation, nullptr) << op;
    return {operation, std::move(format)};
}

// One file goes through the whole round: one spool is exported to it, the file is previewed,
// edited and imported, and then overwritten by the exports of prints and journal.
TEST(PageShellRequest, TheChosenFileIsExportedPreviewedAndImportedByName) {
    TestAppContext app;
    init_schema(app);
    ASSERT_TRUE(call(app, "save_spool", {{"spool", sample_spool()}}));
    TempDir files;
    const fs::path file = files.path() / "bestand.json";

    auto exported = run_on_chosen_file(request_for("export_spools", "json"), file, app);
    ASSERT_TRUE(exported) << exported.error();
    EXPECT_EQ(*exported, R"({"file":"bestand.json","count":1})");

    auto preview = run_on_chosen_file(request_for("preview_import"), file, app);
    ASSERT_TRUE(preview) << preview.error();
    // The file came from this very inventory, so its spool counts as updated and not as new,
    // although nothing in it differs. The journal entry it carries is counted the same way.
    EXPECT_EQ(*preview, R"({"file":"bestand.json","new":0,"updated":1,"refused":[],"refused_total":0,)"
                        R"("unknown_columns":[],"format":"json","projects":{"new":0,"updated":0},)"
                        R"("prints":{"new":0,"updated":0},"journal":{"new":0,"updated":1},"not_in_file":0})");

    // Changes the maker in the file so that the import has something to show. "Bambu Lab" is 9
    // characters long, and only its first occurrence is replaced. Should the sample spool ever
    // lose that name, `find` returns npos and `replace` throws.
    write_file(file, read_file(file).replace(read_file(file).find("Bambu Lab"), 9, "Prusa"));
    auto imported = run_on_chosen_file(request_for("import_chosen"), file, app);
    ASSERT_TRUE(imported) << imported.error();
    // The new maker shows that the import read the file as it is now, after the edit, and not as
    // it was at the preview.
    EXPECT_EQ(call(app, "get_spools").value().at(0)["manufacturer"], "Prusa");

    // The prints and the journal go the same way, each to its own command.
    ASSERT_TRUE(call(app, "record_print", {{"print", {{"name", "Benchy"}, {"printed_at", "2026-12-15T14:30"},
                                                      {"duration_s", 60}, {"status", "done"},
                                                      {"usages", Json::array({{{"spool_id", 1}, {"grams", 3}}})}}}}));
    // The file is still named bestand.json, yet CSV is written: the format comes from the request,
    // not from the extension. The journal had one entry at the preview and has two by now.
    // `starts` is the beginning of the CSV header, which also shows that the old JSON was
    // replaced.
    const struct {
        const char* op;
        const char* answer;
        const char* starts;
    } exports[] = {
        {"export_prints", R"({"file":"bestand.json","count":1})", "print_id,"},
        {"export_journal", R"({"file":"bestand.json","count":2})", "id,at,"},
    };
    for (const auto& expected : exports) {
        auto written = run_on_chosen_file(request_for(expected.op, "csv"), file, app);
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
    // A file picked in the dialog and one dropped on the window must give the same kind of
    // summary.
    for (const char* op : {"choose_print_file", "read_dropped_file"}) {
        auto summary = run_on_chosen_file(request_for(op), fixture, app);
        ASSERT_TRUE(summary) << summary.error();
        const Json answer = Json::parse(*summary);
        EXPECT_EQ(answer["file"], "two_materials_equals_style.gcode");
        ASSERT_TRUE(answer["filaments"].is_array());
        EXPECT_EQ(answer["filaments"].size(), 2u);
        // The folder is searched in the raw answer, so it would be found in whatever field it
        // appeared.
        EXPECT_EQ(summary->find(fixture.parent_path().string()), std::string::npos);
    }
}

// Each row is whole: a file it runs a command on comes from where the command
// needs it, the command exists and only the shell may give it a path, and the
// page's api sends exactly the table's operations.
TEST(PageShellRequest, EveryRowOfTheTableIsWholeAndThePageSendsEachOne) {
    // Collects the table's ops, to catch duplicates in the loop and to compare them with the
    // page's at the end.
    std::set<std::string> ops;
    for (const ShellOperation& row : kShellOperations) {
        SCOPED_TRACE(row.op);
        EXPECT_TRUE(ops.insert(std::string(row.op)).second) << "given twice";
        // Opening the backup folder runs no command and chooses no file, so the rules below do not
        // apply to it.
        if (row.source == FileSource::backup_folder) {
            EXPECT_TRUE(row.command.empty());
            continue;
        }
        const bool known = std::ranges::any_of(command_table(), [&](const CommandEntry& e) { return e.name == row.command; });
        EXPECT_TRUE(known) << row.command;
        EXPECT_FALSE(page_may_call(row.command));
        // These checks hold in both directions. A row with `open_dialog` needs a title and filters
        // and may have neither a suggested name nor a `without_file` text. A row with
        // `dropped_file` is the reverse: no title, filters or suggested name, but a `without_file`
        // text, since no dialog comes up to ask for a file.
        const bool dialog = row.source == FileSource::save_dialog || row.source == FileSource::open_dialog;
        EXPECT_EQ(dialog, !row.title.empty());
        EXPECT_EQ(row.source == FileSource::open_dialog, !row.filters.empty());
        EXPECT_EQ(row.source == FileSource::save_dialog, !row.suggested_stem.empty());
        EXPECT_EQ(dialog, row.without_file.empty());
    }
    // The bridge sends its own ops by name; each shell operation is sent by an
    // api function through the bridge's one `shellOperation`.
    const auto sent_ops = [](const fs::path& file, const std::regex& sent, std::set<std::string>& into) {
        // A file that cannot be opened reads as empty text and adds no ops, which then shows up as
        // a missing op in the comparisons below.
        std::ifstream in(file);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::sregex_iterator it(text.begin(), text.end(), sent), end; it != end; ++it) into.insert((*it)[1]);
    };
    const fs::path ui = fs::path(TROLVIN_SOURCE_DIR) / "ui/src";
    std::set<std::string> page_ops;
    // Only lower-case names in single quotes match, so an op written in another style in the
    // script counts as not sent.
    sent_ops(ui / "bridge.js", std::regex(R"(op: '([a-z_]+)')"), page_ops);
    for (const char* answered_here : {"invoke", "message", "ask", "exists", "mkdir", "read_text", "write_text", "print"}) {
        // `erase` returns how many entries it removed: 1 proves that the bridge sends the op, and
        // at the same time takes it out of the set.
        EXPECT_EQ(page_ops.erase(answered_here), 1u) << answered_here;
    }
    // The message is built only when the check fails, so `begin()` is not dereferenced on an empty
    // set.
    EXPECT_TRUE(page_ops.empty()) << "the bridge names a shell operation itself: " << *page_ops.begin();
    for (const fs::directory_entry& entry : fs::directory_iterator(ui / "api")) {
        // Skips the scripts' own tests: for x.test.js the stem is x.test.
        if (entry.path().extension() == ".js" && !entry.path().stem().string().ends_with(".test")) {
            sent_ops(entry.path(), std::regex(R"(shellOperation\('([a-z_]+)')"), page_ops);
        }
    }
    // Equality fails both for a row that no api function sends and for an op sent without a row.
    EXPECT_EQ(page_ops, ops);
}

// The dialog for print files offers what the reader reads, in either case
// as the reader takes it, and its label names each.
TEST(PageShellRequest, ThePrintFileDialogOffersEveryExtensionTheReaderTakes) {
    // The filter is taken by index next, so the size has to be settled first.
    ASSERT_EQ(kPrintFileFilters.size(), 1u);
    const FileFilter& filter = kPrintFileFilters[0];
    const auto offered = [&](const std::string& name) {
        return std::any_of(filter.patterns.begin(), filter.patterns.end(), [&](std::string_view pattern) {
            // `fnmatch` returns 0 on a match and needs a terminated string, which a `string_view`
            // does not promise.
            return fnmatch(std::string(pattern).c_str(), name.c_str(), 0) == 0;
        });
    };
    for (const PrintFileExtension& extension : kPrintFileExtensions) {
        const std::string lower = "druck" + std::string(extension.text);
        std::string upper = lower;
        // `toupper` is undefined for negative values, hence the unsigned char.
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
        EXPECT_TRUE(offered(lower)) << lower;
        EXPECT_TRUE(offered(upper)) << upper;
        // The character behind the extension is part of the search, a comma or, for the last one,
        // the closing bracket. Otherwise a short extension would be found inside a longer one that
        // begins alike. The address comparison works because the loop variable is a reference into
        // the table.
        EXPECT_NE(std::string(filter.label).find("*" + std::string(extension.text) + (&extension == &kPrintFileExtensions.back() ? ")" : ",")),
                  std::string::npos)
            << extension.text;
    }
    // And nothing the reader would refuse.
    for (std::string_view pattern : filter.patterns) {
        // Dropping the leading star turns a pattern such as *.gcode into the name druck.gcode,
        // which the reader must recognise.
        EXPECT_NE(print_file_extension_of("druck" + std::string(pattern.substr(1))), nullptr) << pattern;
    }
}

TEST(PageShellRequest, AnOperationWithoutACommandRunsNothingOnAFile) {
    TestAppContext app;
    // The row's command is empty, so the call has to end in an error whatever path it is given.
    auto answer = run_on_chosen_file(request_for("open_backup_folder"), "/tmp/x.csv", app);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "kein Befehl für eine gewählte Datei");
}

}  // namespace
}  // namespace trolvin::testing
