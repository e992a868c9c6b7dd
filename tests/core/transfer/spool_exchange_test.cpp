/*
 * Exports an inventory to CSV, German CSV and JSON files, reads such files back and compares
 * bytes, records and messages. Most tests follow one path: spools and prints are stored through
 * the command table, a file is exported or written by hand, and the import is run as a preview,
 * for real, or both. A preview must report without storing, and a refused import must leave the
 * tables as they were. Later tests cover what happens to files on disk when an export fails or
 * meets leftovers, and how much memory a long import takes.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/transfer/spool_file_reader.h"
#include "platform/file_claim.h"
#include "testing/spool_test_support.h"
#include "testing/test_support.h"
#include "testing/usage_test_support.h"

namespace fs = std::filesystem;

namespace trolvin::testing {
namespace {

// The header with every column, as the export writes it.
constexpr char kHeader[] =
    "id,manufacturer,name_en,name_de,type,color,color_name_en,color_name_de,color_code,colors,diameter,"
    "weight_total,weight_empty,weight_remaining,location,in_stock_spools,in_stock_refills,price,purchase_date";

// One valid row after kHeader, with the id and the price given.
std::string csv_row(const std::string& id, const std::string& price = "19.5") {
    // Fills the 19 columns of kHeader. name_de, color_code and colors are empty, and so is
    // purchase_date, for which the last comma stands. An empty `id` asks the import for a fresh
    // one. `price` goes in as it is, so a test can pass text that is no number.
    return id + ",Prusa,Galaxy Black,,PETG,#111111,Black,Schwarz,,,1.75,1000,200,800,Keller,1,0," + price + ",\r\n";
}

// The same row bought on `date` (the last column).
std::string csv_row_bought(const std::string& id, const std::string& date) {
    // csv_row ends in a comma and CR LF. Inserting two characters before the end puts the date
    // after that comma, into the empty last cell.
    std::string row = csv_row(id);
    return row.insert(row.size() - 2, date);
}

// Every test starts with an empty inventory in `app` and an empty folder in `files`. The database
// lies in the context's own folder, so a listing of `files` shows just what the test and its
// exports left there.
class SpoolExchangeTest : public ::testing::Test {
protected:
    void SetUp() override { init_schema(app); }

    fs::path file(const std::string& name) const { return files.path() / name; }

    Json save(Json spool) {
        auto saved = call(app, "save_spool", {{"spool", std::move(spool)}});
        // The streamed text is evaluated only when the check fails, so error() is not asked of a
        // successful answer. After a failure the test goes on with a null Json.
        EXPECT_TRUE(saved) << saved.error();
        return saved.value_or(Json());
    }

    // The context is a parameter because the round trip also exports from a second inventory. The
    // answer is the number of spools written.
    std::expected<Json, std::string> export_to(TestAppContext& from, const fs::path& target, const std::string& format) {
        return call(from, "export_spools", {{"path", target.string()}, {"format", format}});
    }

    std::expected<Json, std::string> import_from(TestAppContext& into, const fs::path& source, bool dry_run,
                                                 const Json& format = nullptr) {
        Json args{{"path", source.string()}, {"dry_run", dry_run}};
        // Left out unless a test names it: without the key the import has to recognise the format
        // from the file itself, and answers the one it found.
        if (!format.is_null()) args["format"] = format;
        std::expected<Json, std::string> answer;
        // A real import prints nothing, but the shared start-up lines of a fresh app may.
        capture_output([&] { answer = call(into, "import_spools", args); });
        return answer;
    }

    // Spools whose texts try every way a cell can go wrong in a spreadsheet.
    void save_awkward_spools() {
        // The texts begin with =, -, +, @ and an apostrophe. The apostrophe is also the mark the
        // export puts in front of a guarded cell, so the import must tell a guard from text that
        // starts with one. The location adds separator, quotes and a line break.
        Json formula = sample_spool();
        formula["manufacturer"] = "=HYPERLINK(\"http://x\")";
        formula["name_en"] = "-5 Rabatt";
        formula["name_de"] = "+49 Spule";
        formula["location"] = "@Regal; \"oben\",\r\nlinks";
        formula["color_code"] = "'Apostroph";
        save(formula);
        Json sparse = sample_spool();
        sparse["name_de"] = nullptr;
        sparse["color_code"] = nullptr;
        sparse["colors"] = Json::array();
        sparse["price"] = nullptr;
        sparse["purchase_date"] = nullptr;
        sparse["diameter"] = 2.85;
        sparse["weight_remaining"] = 0.1;
        sparse["location"] = "Schrank – Fach 3 ✓";
        save(sparse);
        // Ids with gaps: the round trip must keep them.
        Json gap = sample_spool();
        // Id 0 means a new spool, so this one becomes 3.
        gap["id"] = 0;
        save(gap);
        // Spools 1 and 3 remain, which is why the exports of these spools count two and the usage
        // history below names those ids.
        call(app, "delete_spool", {{"id", 2}});
    }

    Json ok(std::string_view command, const Json& args) {
        auto answer = call(app, command, args);
        EXPECT_TRUE(answer) << command << ": " << answer.error();
        return answer.value_or(Json());
    }

    // Projects, prints and every kind of journal event on the spools 1 and 3
    // of save_awkward_spools: a print whose spool's price changed later (its
    // cost keeps the old price), a deleted print (its events stay), a print of
    // a spool deleted since, details
    // with several keys in an order of their own.
    void record_usage_history() {
        // In a fresh database this project gets id 1, which the first print below refers to. The
        // second has a name that starts like a formula.
        ok("save_project", {{"project", {{"name", "Regal"}, {"notes", "für den Keller"}}}});
        ok("save_project", {{"project", {{"name", "=Bogen"}, {"notes", ""}}}});
        // One print using two spools, so its usages and its events have to stay attached to the
        // right spool through an export.
        Json shelf = print_of(Json::array({{{"spool_id", 1}, {"grams", 12.5}}, {{"spool_id", 3}, {"grams", 0.25}}}),
                              "Halter", "2026-12-01T09:15");
        shelf["project_id"] = 1;
        ok("record_print", {{"print", shelf}});
        Json failed = print_of(Json::array({{{"spool_id", 3}, {"grams", 40}}}), "-Fehldruck", "2026-11-30T08:00");
        failed["status"] = "failed";
        failed["notes"] = "Ecke gelöst";
        ok("record_print", {{"print", failed}});
        // Recorded and deleted again: the print is gone, its events are not. Together with the
        // steps around it this leaves three prints: Halter, -Fehldruck and Rest.
        const Json gone = ok("record_print", {{"print", print_of(Json::array({{{"spool_id", 1}, {"grams", 3}}}), "weg")}});
        ok("delete_print", {{"id", gone["id"]}});
        // A print of a spool deleted since: the print and its usage stay.
        Json used_up = sample_spool();
        // The spool is saved, used and deleted in this order, so that a print with a usage remains
        // whose spool_id no longer leads to a stored spool.
        used_up["name_en"] = "Aufgebraucht";
        const Json spent = ok("save_spool", {{"spool", used_up}});
        ok("record_print", {{"print", print_of(Json::array({{{"spool_id", spent["id"]}, {"grams", 7}}}), "Rest")}});
        ok("delete_spool", {{"id", spent["id"]}});
        // The stored record is read back and changed, because save_spool takes a complete spool.
        // Price, place and empty weight change in a single save. It comes after the prints, so
        // that their recorded price differs from the spool's present one.
        Json repriced = call(app, "get_spools").value().at(0);
        repriced["price"] = 30;
        repriced["location"] = "Keller";
        repriced["weight_empty"] = 240;
        ok("save_spool", {{"spool", repriced}});
        ok("set_stock", {{"id", 3}, {"spools", 2}, {"refills", 1}});
        ok("weigh_spool", {{"id", 3}, {"gross", 900}});
    }

    // The usage tables as stored, to prove that nothing changed.
    std::vector<std::string> usage_rows(const TestAppContext& of) {
        std::vector<std::string> rows;
        for (const char* table : {"projects", "prints", "print_usages", "journal_events"}) {
            // The table's name in front keeps equal-looking rows of two tables apart and shows in
            // a failure where the difference is. The inner parentheses are needed: they make a
            // std::string first, as two character pointers cannot be added.
            for (std::string& row : table_rows(of, table)) rows.push_back(table + (": " + row));
        }
        return rows;
    }

    TestAppContext app;
    TempDir files;
};

struct RoundTripCase {
    const char* format;
    bool carries_usage;  // projects, prints and the journal travel too
};

// GoogleTest finds this by argument-dependent lookup. Without it a failing case would be shown as
// the raw bytes of the struct.
void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.format; }

class RoundTrip : public SpoolExchangeTest, public ::testing::WithParamInterface<RoundTripCase> {};

// The first file is imported into an empty inventory and exported again. A field that is dropped,
// rounded or reordered on the way makes the second file differ from the first.
TEST_P(RoundTrip, ExportImportIntoAnEmptyInventoryExportsTheSameBytes) {
    save_awkward_spools();
    record_usage_history();
    const std::string format = GetParam().format;
    auto first = export_to(app, file("first"), format);
    ASSERT_TRUE(first) << first.error();
    // The spools 1 and 3. The one deleted as a gap and the used-up one are no longer there.
    EXPECT_EQ(*first, 2);

    TestAppContext empty;
    init_schema(empty);
    // The preview runs before the real import, while the tables are still empty, so any row found
    // after it would be one it wrote.
    auto preview = import_from(empty, file("first"), true);
    ASSERT_TRUE(preview) << preview.error();
    EXPECT_EQ((*preview)["new"], 2);
    EXPECT_EQ((*preview)["updated"], 0);
    EXPECT_EQ((*preview)["refused"], Json::array());
    EXPECT_EQ((*preview)["format"], format);
    EXPECT_EQ(spools_rows(empty), std::vector<std::string>()) << "a preview writes nothing";
    EXPECT_EQ(usage_rows(empty), std::vector<std::string>()) << "a preview writes nothing";

    auto imported = import_from(empty, file("first"), false);
    ASSERT_TRUE(imported) << imported.error();
    auto second = export_to(empty, file("second"), format);
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(read_file(file("second")), read_file(file("first")));
    // Equal bytes alone would not show a field that both exports leave out, so the records
    // themselves are compared as well.
    EXPECT_EQ(call(empty, "get_spools").value(), call(app, "get_spools").value());

    SQLite::Database copy = open_db(empty);
    // Holds on either way: the journal has come along with its weights, or it starts anew with one
    // event at each spool's imported weight.
    EXPECT_EQ(journal_mismatch(copy), "");
    if (!GetParam().carries_usage) {
        EXPECT_FALSE(preview->contains("prints")) << preview->dump();
        // The spools alone travel: each arrives with the event of its creation, and nothing else is stored.
        std::vector<std::string> rows;
        for (const char* table : {"projects", "prints", "print_usages"}) {
            for (std::string& row : table_rows(empty, table)) rows.push_back(table + (": " + row));
        }
        EXPECT_EQ(rows, std::vector<std::string>());
        const Json journal = call(empty, "get_journal").value();
        std::vector<std::string> kinds;
        for (const Json& event : journal) kinds.push_back(event["kind"]);
        // One creation for each arriving spool. The weighings, prints and edits of the source do
        // not show, since CSV has no place for them.
        EXPECT_EQ(kinds, (std::vector<std::string>{"created", "created"}));
        return;
    }
    const Json document = Json::parse(read_file(file("first")));
    ASSERT_EQ(document["prints"].size(), 3u);
    EXPECT_EQ((*preview)["projects"], Json({{"new", 2}, {"updated", 0}}));
    EXPECT_EQ((*preview)["prints"], Json({{"new", 3}, {"updated", 0}}));
    // The expected count is taken from the file, so the test need not know how many events the
    // history made.
    EXPECT_EQ((*preview)["journal"], Json({{"new", document["journal"].size()}, {"updated", 0}}));
    // Stored under their old ids, the lists answer just as in the source, including the print of
    // the deleted spool and the events of the deleted print.
    for (const char* command : {"get_prints", "get_projects", "get_journal"}) {
        EXPECT_EQ(call(empty, command).value(), call(app, command).value()) << command;
    }
}

// Names of parameterised tests may hold only letters, digits and underscores, so csv-de is given
// as csv_de. The std::string makes it a comparison of text: two character pointers would compare
// addresses.
INSTANTIATE_TEST_SUITE_P(EveryFormat, RoundTrip,
                         ::testing::Values(RoundTripCase{"csv", false}, RoundTripCase{"csv-de", false},
                                           RoundTripCase{"json", true}),
                         [](const auto& info) { return std::string(info.param.format == std::string("csv-de") ? "csv_de" : info.param.format); });

TEST_F(SpoolExchangeTest, CsvCellsAreGuardedAndWrittenInTheDialect) {
    save_awkward_spools();
    ASSERT_TRUE(export_to(app, file("out.csv"), "csv"));
    ASSERT_TRUE(export_to(app, file("out-de.csv"), "csv-de"));
    const std::string rfc = read_file(file("out.csv"));
    const std::string german = read_file(file("out-de.csv"));

    EXPECT_TRUE(rfc.starts_with(std::string(kHeader) + "\r\n")) << rfc;
    // The guard goes inside the cell, in front of its text. Quotes are added only where the
    // content needs them: the formula holds quotes, which are doubled, while '-5 Rabatt gets just
    // the apostrophe.
    EXPECT_NE(rfc.find("1,\"'=HYPERLINK(\"\"http://x\"\")\",'-5 Rabatt,'+49 Spule,PLA,"), std::string::npos) << rfc;
    EXPECT_NE(rfc.find("\"'@Regal; \"\"oben\"\",\r\nlinks\""), std::string::npos) << rfc;
    // A text that begins with an apostrophe gets a second one. Taking one off at the import then
    // gives the original back.
    EXPECT_NE(rfc.find(",''Apostroph,\"[\"\"#FF0000\"\",\"\"#00FF00\"\"]\",1.75,1000.5,"), std::string::npos) << rfc;

    EXPECT_TRUE(german.starts_with("\xEF\xBB\xBFid;manufacturer;name_en;")) << german;
    // The German dialect starts with a UTF-8 byte-order mark and separates with semicolons, so the
    // decimal comma in 1,75 needs no quotes. Dates stay in ISO form, as the last check shows.
    EXPECT_NE(german.find(";1,75;1000,5;250,25;730,125;"), std::string::npos) << german;
    EXPECT_NE(german.find(";24,99;2024-05-17\r\n"), std::string::npos) << german;
}

TEST_F(SpoolExchangeTest, JsonDocumentCarriesFormatVersionAndAnswerShapedRecords) {
    const Json saved = save(sample_spool());
    ASSERT_TRUE(export_to(app, file("out.json"), "json"));
    const std::string text = read_file(file("out.json"));
    // Checked as text, because the order of the leading keys would be lost in a comparison of
    // parsed documents.
    EXPECT_TRUE(text.starts_with(R"({"format":"trolvin-spools","version":1,"spools":[{"id":1,)")) << text;
    // A record in the file equals the answer of save_spool key for key, so both have to change
    // together.
    EXPECT_EQ(Json::parse(text)["spools"], Json::array({saved}));
}

TEST_F(SpoolExchangeTest, JsonDocumentListsProjectsPrintsAndJournalInTheirAnswerShapes) {
    save_awkward_spools();
    record_usage_history();
    ASSERT_TRUE(export_to(app, file("out.json"), "json"));
    const OrderedJson document = OrderedJson::parse(read_file(file("out.json")));
    std::vector<std::string> keys;
    for (const auto& [key, value] : document.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"format", "version", "spools", "projects", "prints", "journal"}));

    EXPECT_EQ(Json(document["projects"]), call(app, "get_projects").value());
    // The usages carry what they were recorded with; the rest is get_prints' answer, by id.
    Json prints = Json(document["prints"]);
    // The first print's first usage. The price per gram is the sample's price over its total
    // weight, 24.99 / 1000.5, or about 0.025, and not the later price of 30 over that weight.
    EXPECT_EQ(prints[0]["usages"][0], Json({{"spool_id", 1}, {"grams", 12.5}, {"material", "PLA"},
                                             {"price_per_gram", 24.99 / 1000.5}}));
    // get_prints answers its usages without these two keys, so they are taken off before the
    // comparison.
    for (Json& print : prints) {
        for (Json& usage : print["usages"]) {
            usage.erase("material");
            usage.erase("price_per_gram");
        }
    }
    Json listed = call(app, "get_prints").value();
    // The document lists prints by id, while get_prints has an order of its own.
    std::sort(listed.begin(), listed.end(), [](const Json& a, const Json& b) { return a["id"] < b["id"]; });
    EXPECT_EQ(prints, listed);
    Json journal = call(app, "get_journal").value();
    // get_journal answers the newest event first, the document writes the oldest first.
    std::reverse(journal.begin(), journal.end());
    // The answer's print time is the print's own, and the prints travel beside the journal.
    for (Json& event : journal) event.erase("printed_at");
    // The printer's name is the answer's alone, read when asked.
    for (Json& event : journal) event.erase("printer_name");
    EXPECT_EQ(Json(document["journal"]), journal);
}

// Takes an export, goes on working, then imports the older file into the same inventory. What the
// file names goes back to its state at the export, what it does not name stays.
TEST_F(SpoolExchangeTest, ListsImportWithTheirIdsMovingNoWeightAndWritingNoEvent) {
    save(sample_spool());
    ok("record_print", {{"print", print_of(Json::array({{{"spool_id", 1}, {"grams", 10}}}))}});
    ASSERT_TRUE(export_to(app, file("then.json"), "json"));
    const double then = call(app, "get_spools").value().at(0)["weight_remaining"].get<double>();
    // Later: the print grows, another one is recorded, a project is added.
    ok("update_print", {{"print", [] {
                             // update_print finds the print by its id and takes the whole record,
                             // so the id is added to what print_of builds.
                             Json changed = print_of(Json::array({{{"spool_id", 1}, {"grams", 25}}}));
                             changed["id"] = 1;
                             return changed;
                         }()}});
    ok("record_print", {{"print", print_of(Json::array({{{"spool_id", 1}, {"grams", 5}}}), "später")}});
    ok("save_project", {{"project", {{"name", "Neu"}, {"notes", ""}}}});
    // Taken after the later changes and right before the import, so it already holds their events.
    const auto events_before = table_rows(app, "journal_events");

    auto preview = import_from(app, file("then.json"), true);
    ASSERT_TRUE(preview) << preview.error();
    EXPECT_EQ((*preview)["prints"], Json({{"new", 0}, {"updated", 1}}));
    // The file knows two events, the spool's creation and the first print. Both ids are still
    // stored, so they count as updated.
    EXPECT_EQ((*preview)["journal"], Json({{"new", 0}, {"updated", 2}}));
    // The file does have a list of projects, but an empty one, so it is counted with zeros. A list
    // missing from the document gets no count at all.
    EXPECT_EQ((*preview)["projects"], Json({{"new", 0}, {"updated", 0}}));
    auto imported = import_from(app, file("then.json"), false);
    ASSERT_TRUE(imported) << imported.error();

    // The spool is the file's, the prints are replaced by id, nothing else moves.
    EXPECT_EQ(call(app, "get_spools").value().at(0)["weight_remaining"], then);
    const Json prints = call(app, "get_prints").value();
    // The import replaces by id and deletes nothing: the print recorded after the export is still
    // there, and so is the project. The print from the file is back at 10 g after it had been
    // changed to 25.
    ASSERT_EQ(prints.size(), 2u);
    EXPECT_EQ(prints[1]["usages"], Json::array({{{"spool_id", 1}, {"grams", 10.0}}}));
    EXPECT_EQ(prints[0]["name"], "später");
    EXPECT_EQ(table_rows(app, "journal_events"), events_before) << "the file's events replace themselves, no new one";
    EXPECT_EQ(call(app, "get_projects").value().size(), 1u);
}

TEST_F(SpoolExchangeTest, APrintKeepsItsPrinterOnlyWhereThatPrinterIsStored) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/trolvin-test-bus", 1);
    save(sample_spool());
    const Json printer = ok("save_printer", {{"printer", {{"name", "X1C"}, {"kind", "bambu"}, {"host", "192.0.2.7"},
                                                          {"serial", "01S00A000000001"}}}});
    Json from_printer = print_of(Json::array({{{"spool_id", 1}, {"grams", 10}}}));
    from_printer["printer_id"] = printer["id"];
    ok("record_print", {{"print", from_printer}});
    ASSERT_TRUE(export_to(app, file("drucke.json"), "json"));
    const Json document = Json::parse(read_file(file("drucke.json")));
    EXPECT_EQ(document["prints"][0]["printer_id"], printer["id"]);

    // Back into the same file: the printer is there and stays named.
    ASSERT_TRUE(import_from(app, file("drucke.json"), false));
    // The same file is imported twice, and the stored printers alone make the difference between
    // the two results.
    EXPECT_EQ(call(app, "get_prints").value().at(0)["printer_id"], printer["id"]);
    // Into a file without that printer: the print stays, without printer.
    ok("delete_printer", {{"id", printer["id"]}});
    ASSERT_TRUE(import_from(app, file("drucke.json"), false));
    const Json prints = call(app, "get_prints").value();
    ASSERT_EQ(prints.size(), 1u);
    // A printer that is not stored clears the reference and the import goes through. An unknown
    // project is treated differently: it refuses the whole file, as the bad files further down
    // show.
    EXPECT_TRUE(prints[0]["printer_id"].is_null());
}

// Unknown keys are reported with the path of their list, down to the usages of a print, and do not
// stop the import. The document is built by hand, since an export would not write such keys.
TEST_F(SpoolExchangeTest, UnknownKeysOfTheListsAreNamedAndListsLeftOutAreNotCounted) {
    Json spool = sample_spool();
    spool["id"] = 5;
    const Json document = {
        {"format", "trolvin-spools"},
        {"version", 1},
        {"spools", Json::array({spool})},
        {"projects", Json::array({{{"id", 3}, {"name", "P"}, {"notes", ""}, {"farbe", "rot"}}})},
        {"prints", Json::array({{{"id", 8}, {"name", "X"}, {"printed_at", "2026-12-01T10:00"}, {"duration_s", 60},
                                 {"status", "done"}, {"project_id", 3}, {"extra", 1},
                                 {"usages", Json::array({{{"spool_id", 5}, {"grams", 2}, {"material", "PLA"},
                                                          {"price_per_gram", nullptr}, {"note", "x"}}})}}})},
        {"zusatz", true}};
    write_file(file("in.json"), document.dump());
    auto imported = import_from(app, file("in.json"), false);
    ASSERT_TRUE(imported) << imported.error();
    EXPECT_EQ((*imported)["unknown_columns"], Json::array({"zusatz", "projects.farbe", "prints.extra", "prints.usages.note"}));
    EXPECT_EQ((*imported)["prints"], Json({{"new", 1}, {"updated", 0}}));
    // The key is missing because the document has no journal list. An empty list would be counted
    // as 0 new and 0 updated.
    EXPECT_FALSE(imported->contains("journal"));
    const Json print = call(app, "get_prints").value().at(0);
    EXPECT_EQ(print["project_id"], 3);
    // The usage has no price per gram, so there is no cost to compute; null keeps that apart from
    // a cost of 0.
    EXPECT_EQ(print["cost"], nullptr);
    // The first and last day are the same and the print of 10:00 that day is counted, so both ends
    // of the range belong to it.
    EXPECT_EQ(call(app, "get_usage_stats", {{"from", "2026-12-01"}, {"to", "2026-12-01"}, {"bucket", "day"}}).value(),
              Json::array({{{"bucket_start", "2026-12-01"}, {"material", "PLA"}, {"grams", 2.0}}}));
    // A document without journal: its spool's arrival is the one event, the prints move no weight.
    const Json journal = call(app, "get_journal").value();
    // The usage of 2 g gives no event and takes nothing off the spool: the file's remaining weight
    // is taken as it is.
    ASSERT_EQ(journal.size(), 1u) << journal.dump();
    EXPECT_EQ(journal[0]["kind"], "created");
    EXPECT_EQ(journal[0]["spool_id"], 5);
}

TEST_F(SpoolExchangeTest, PreviewCountsNewAndUpdatedAndTheImportKeepsIdsAndGivesOthersFreshOnes) {
    save(sample_spool());  // id 1
    save(sample_spool());  // id 2
    // Three cases in one file: id 1 is stored and gets updated, the empty id needs a fresh one,
    // and 40 is unknown and kept. That makes two new and one updated.
    write_file(file("in.csv"), std::string(kHeader) + "\r\n" + csv_row("1") + csv_row("") + csv_row("40"));
    const auto before = spools_rows(app);

    auto preview = import_from(app, file("in.csv"), true);
    ASSERT_TRUE(preview) << preview.error();
    EXPECT_EQ((*preview)["new"], 2);
    EXPECT_EQ((*preview)["updated"], 1);
    EXPECT_EQ(spools_rows(app), before);

    auto imported = import_from(app, file("in.csv"), false);
    ASSERT_TRUE(imported) << imported.error();
    // The real import answers the same counts as its preview, so what the user was shown is what
    // happened.
    EXPECT_EQ(*imported, *preview);
    const Json listed = call(app, "get_spools").value();
    std::vector<std::pair<int, std::string>> ids_and_makers;
    for (const Json& spool : listed) {
        ids_and_makers.emplace_back(spool["id"].get<int>(), spool["manufacturer"].get<std::string>());
    }
    std::sort(ids_and_makers.begin(), ids_and_makers.end());
    // The row without id comes after every id of the inventory and of the file.
    const std::vector<std::pair<int, std::string>> expected = {
        {1, "Prusa"}, {2, "Bambu Lab"}, {40, "Prusa"}, {41, "Prusa"}};
    // The row without id got 41 although it stands before the row with 40. A number given out
    // while reading, such as 3, could have met an id further down in the file.
    EXPECT_EQ(ids_and_makers, expected);
}

TEST_F(SpoolExchangeTest, UnknownColumnsAreNamedAndOptionalOnesMayBeLeftOut) {
    // An unknown column comes first, so the cells can be matched only by the header's names and
    // not by position. The rows end in a bare LF, which is read like CR LF.
    write_file(file("in.csv"),
               "Notiz,manufacturer,name_en,type,color,color_name_en,color_name_de,diameter,weight_total,"
               "weight_empty,weight_remaining,location,in_stock_spools,in_stock_refills,extra\n"
               "egal,Sunlu,Matte,PLA,#222222,Grey,Grau,1.75,1000,150,999.5,Box,2,1,x\n");
    auto imported = import_from(app, file("in.csv"), false);
    ASSERT_TRUE(imported) << imported.error();
    EXPECT_EQ((*imported)["unknown_columns"], Json::array({"Notiz", "extra"}));
    const Json spool = call(app, "get_spools").value().at(0);
    EXPECT_EQ(spool["manufacturer"], "Sunlu");
    EXPECT_EQ(spool["weight_remaining"], 999.5);
    // Optional columns the file lacks are stored as null. The colours are the exception: a missing
    // list is an empty one.
    EXPECT_EQ(spool["name_de"], nullptr);
    EXPECT_EQ(spool["colors"], Json::array());
    EXPECT_EQ(spool["price"], nullptr);
}

// A plain list without the surrounding document, so there is no format name or version to check.
// It still counts as format json, and the id of the record is kept.
TEST_F(SpoolExchangeTest, TheBareArrayOfSpoolsJsonIsAccepted) {
    Json legacy = sample_spool();
    legacy["id"] = 7;
    write_file(file("spools.json"), Json::array({legacy}).dump());
    auto imported = import_from(app, file("spools.json"), false);
    ASSERT_TRUE(imported) << imported.error();
    EXPECT_EQ((*imported)["format"], "json");
    EXPECT_EQ(call(app, "get_spools").value().at(0)["id"], 7);
}

// One faulty file with the outcome it must have. If `error` is set, the file fails as a whole and
// line, column and reason are not looked at. If it is empty, they describe the single refusal of
// the preview.
struct BadFile {
    const char* name;
    std::string content;
    Json format;
    // Either the command's error contains `error`, or the preview refuses
    // exactly one thing at line/column with a reason containing `reason`.
    std::string error;
    // For CSV the line in the file, with the header as 1. For JSON the position of the record in
    // its list, counted from 1.
    std::size_t line = 0;
    Json column = nullptr;
    std::string reason;
};

// Removes the first occurrence only. `part` must be in the text: for one not found, erase is
// called with npos and throws.
std::string without(std::string text, std::string_view part) { return text.erase(text.find(part), part.size()); }

// A document with the spool 5 and the lists given.
std::string document_with(const Json& lists) {
    // The prints and events built below refer to spool 5, so it has to be in the same document.
    // Otherwise the file could be refused for the spool and not for the fault the case is about.
    Json spool = sample_spool();
    spool["id"] = 5;
    Json document = {{"format", "trolvin-spools"}, {"version", 1}, {"spools", Json::array({spool})}};
    // update() adds the given lists as further keys and would replace one of the same name.
    document.update(lists);
    return document.dump();
}

Json listed_print(const Json& changes) {
    Json print = {{"id", 1}, {"name", "X"}, {"printed_at", "2026-12-01T10:00"}, {"duration_s", 60}, {"status", "done"},
                  {"notes", ""}, {"project_id", nullptr},
                  {"usages", Json::array({{{"spool_id", 5}, {"grams", 2}, {"material", "PLA"}, {"price_per_gram", 0.02}}})}};
    // The changes overwrite single fields of a print that is valid without them, so each case has
    // one fault. A merge cannot take a key away, so a null id stands for "leave it out". Null in
    // another field stays null.
    print.update(changes);
    if (print.contains("id") && print["id"].is_null()) print.erase("id");
    return print;
}

Json prints_of(const Json& print) { return {{"prints", Json::array({print})}}; }

std::vector<BadFile> bad_files() {
    const std::string header = std::string(kHeader) + "\r\n";
    const std::string json_start = R"({"format":"trolvin-spools","version":)";
    // Serialised into a document below, this spool lacks one required field and is complete
    // otherwise.
    Json without_name = sample_spool();
    without_name.erase("name_en");
    // Cases with a null format leave the recognition to the import. Naming it matters where the
    // content is too damaged to be recognised as meant, as with the CSV that lacks a required
    // column.
    return {
        {"number_not_a_number", header + csv_row("") + csv_row("", "zwölf"), nullptr, "", 3, "price", "„zwölf“ ist keine Zahl"},
        {"german_decimal_point", "\xEF\xBB\xBFid;manufacturer;name_en;type;color;color_name_en;color_name_de;diameter;"
                                 "weight_total;weight_empty;weight_remaining;location;in_stock_spools;in_stock_refills\r\n"
                                 ";A;B;PLA;#1;R;R;1.75;1000;200;800;K;1;0\r\n",
         nullptr, "", 2, "diameter", "Dezimaltrennzeichen ist das Komma"},
        {"required_column_missing", without(header, "manufacturer,") + without(csv_row(""), "Prusa,"), "csv", "", 1,
         "manufacturer", "Pflichtspalte fehlt"},
        {"latin1_bytes", header + csv_row("").replace(csv_row("").find("Keller"), 6, "K\xF6ln"), nullptr, "", 2,
         "location", "ungültiges UTF-8"},
        {"utf16_file", "\xFF\xFEi\0d\0", nullptr, "UTF-16", 0, nullptr, ""},
        {"quote_left_open", header + csv_row("") + "\"3,Prusa\r\n" + csv_row(""), nullptr, "", 3, "id",
         "Anführungszeichen wird bis zum Dateiende nicht geschlossen"},
        {"duplicate_header", "id,manufacturer,id\n", nullptr, "Spaltennamen doppelt: „id“", 0, nullptr, ""},
        {"stock_negative", header + csv_row("").replace(csv_row("").find("Keller,1"), 8, "Keller,-1"), nullptr, "", 2,
         "in_stock_spools", "nicht zwischen 0 und 4294967295"},
        {"colors_not_a_list", header + csv_row("").replace(csv_row("").find(",,1.75"), 6, ",rot,1.75"), nullptr, "", 2,
         "colors", "keine Farbliste"},
        {"same_id_twice", header + csv_row("5") + csv_row("5"), nullptr, "", 3, "id", "ID 5 steht schon bei Zeile 2"},
        {"json_wrong_version", json_start + R"(2,"spools":[]})", nullptr, "Formatversion 2; diese Trolvin-Version liest Version 1", 0, nullptr, ""},
        {"json_foreign_document", R"({"format":"etwas","version":1,"spools":[]})", nullptr, "Keine Spulendatei von Trolvin", 0, nullptr, ""},
        {"json_field_missing", json_start + "1,\"spools\":[" + without_name.dump() + "]}", nullptr, "", 1, "name_en",
         "Pflichtfeld fehlt"},
        {"json_not_json", "{\"format\":", "json", "kein gültiges JSON", 0, nullptr, ""},
        {"unknown_format_name", header, "xlsx", "Unbekanntes Format „xlsx“", 0, nullptr, ""},
        {"print_of_a_project_nowhere", document_with(prints_of(listed_print({{"project_id", 4}}))), nullptr, "", 1,
         "prints.project_id", "Projekt 4 nicht gefunden"},
        {"print_without_id", document_with(prints_of(listed_print({{"id", nullptr}}))), nullptr, "", 1, "prints.id",
         "Pflichtfeld fehlt"},
        {"print_status_unknown", document_with(prints_of(listed_print({{"status", "halb"}}))), nullptr, "", 1,
         "prints.status", "ungültiger Wert"},
        {"usage_without_material",
         document_with(prints_of(listed_print({{"usages", Json::array({{{"spool_id", 5}, {"grams", 2}}})}}))), nullptr, "",
         1, "prints.usages", "missing field `material`"},
        {"usage_without_grams",
         document_with(prints_of(listed_print({{"usages", Json::array({{{"spool_id", 5}, {"grams", 0}, {"material", "PLA"}}})}}))),
         nullptr, "", 1, "prints.usages", "grams above 0"},
        {"project_id_twice",
         document_with({{"projects", Json::array({{{"id", 3}, {"name", "A"}}, {{"id", 3}, {"name", "B"}}})}}), nullptr, "",
         2, "projects.id", "ID 3 steht schon bei Datensatz 1"},
        {"project_name_blank", document_with({{"projects", Json::array({{{"id", 3}, {"name", " "}}})}}), nullptr, "", 1,
         "projects.name", "expected a name"},
        {"event_kind_unknown",
         document_with({{"journal", Json::array({{{"id", 1}, {"at", "2026-12-01T10:00:00Z"}, {"spool_id", 5},
                                                  {"spool_label", "L"}, {"kind", "gegessen"}, {"grams_delta", 0},
                                                  {"weight_after", 1}, {"print_id", nullptr}, {"details", Json::object()}}})}}),
         nullptr, "", 1, "journal.kind", "„gegessen“ ist keine Art von Ereignis"},
        {"event_not_an_object", document_with({{"journal", Json::array({7})}}), nullptr, "", 1, "journal",
         "kein JSON-Objekt"},
        {"date_not_a_date", header + csv_row("") + csv_row_bought("", "irgendwann"), nullptr, "", 3, "purchase_date",
         "„irgendwann“ ist kein Datum"},
        {"date_no_such_day", header + csv_row_bought("", "31.02.2025"), nullptr, "", 2, "purchase_date",
         "„31.02.2025“ ist kein Datum"},
        {"date_year_in_two_digits", header + csv_row_bought("", "07.03.25"), nullptr, "", 2, "purchase_date",
         "„07.03.25“ ist kein Datum"},
        {"date_with_a_time", header + csv_row_bought("", "2025-03-07T10:00"), nullptr, "", 2, "purchase_date",
         "„2025-03-07T10:00“ ist kein Datum"},
        {"date_in_american_order", header + csv_row_bought("", "03/07/2025"), nullptr, "", 2, "purchase_date",
         "„03/07/2025“ ist kein Datum"},
        {"prints_not_a_list", document_with({{"prints", Json::object()}}), nullptr, "unter „prints“ keine Liste", 0, nullptr,
         ""},
    };
}

TEST_F(SpoolExchangeTest, BadFilesGetAClearMessageAndWriteNothing) {
    save(sample_spool());
    // The usage tables need some content too: in empty tables an import that wrongly deleted rows
    // would go unnoticed.
    ok("record_print", {{"print", print_of(Json::array({{{"spool_id", 1}, {"grams", 3}}}))}});
    const auto before = spools_rows(app);
    const auto usage_before = usage_rows(app);
    for (const BadFile& bad : bad_files()) {
        SCOPED_TRACE(bad.name);
        const fs::path path = file(bad.name);
        write_file(path, bad.content);
        // Both ways run on the same file. A fault in single entries lets the preview succeed and
        // list it, while the import fails. A file that cannot be read at all fails in both.
        auto preview = import_from(app, path, true, bad.format);
        auto imported = import_from(app, path, false, bad.format);
        ASSERT_FALSE(imported) << imported->dump();
        EXPECT_EQ(spools_rows(app), before);
        EXPECT_EQ(usage_rows(app), usage_before);
        if (!bad.error.empty()) {
            ASSERT_FALSE(preview);
            EXPECT_NE(preview.error().find(bad.error), std::string::npos) << preview.error();
            // The same text either way, so the fault is found before preview and import part.
            EXPECT_EQ(imported.error(), preview.error());
            continue;
        }
        ASSERT_TRUE(preview) << preview.error();
        // Exactly one refusal: the fault must not bring further ones after it, in the same entry
        // or in the rows that follow.
        ASSERT_EQ((*preview)["refused"].size(), 1u) << preview->dump();
        const Json& refusal = (*preview)["refused"][0];
        EXPECT_EQ(refusal["line"], bad.line);
        EXPECT_EQ(refusal["column"], bad.column);
        EXPECT_NE(refusal["reason"].get<std::string>().find(bad.reason), std::string::npos) << refusal.dump();
        // Also fixes the singular: one entry reads "1 Eintrag ist", two read "2 Einträge sind".
        EXPECT_TRUE(imported.error().starts_with("Import abgebrochen, nichts wurde übernommen: 1 Eintrag ist nicht lesbar"))
            << imported.error();
    }
}

TEST_F(SpoolExchangeTest, CsvDatesAreReadInIsoAndGermanFormAndStoredInIso) {
    struct Case {
        std::string cell;
        Json stored;
    };
    // 29.02.2024 is a real day of a leap year and must pass, while 31.02.2025 among the bad files
    // must not. An empty cell is no date and is stored as null.
    const std::vector<Case> cases = {{"2025-03-07", "2025-03-07"}, {"07.03.2025", "2025-03-07"},
                                     {"29.02.2024", "2024-02-29"}, {"", nullptr}};
    std::string text = std::string(kHeader) + "\r\n";
    // The rows get the ids 1 to 4 in the order of the cases, so each stored spool leads back to
    // its case whatever order get_spools answers in.
    for (std::size_t i = 0; i < cases.size(); ++i) text += csv_row_bought(std::to_string(i + 1), cases[i].cell);
    write_file(file("gekauft.csv"), text);
    auto imported = import_from(app, file("gekauft.csv"), false);
    ASSERT_TRUE(imported) << imported.error();
    const Json spools = ok("get_spools", Json::object());
    ASSERT_EQ(spools.size(), cases.size());
    for (const Json& spool : spools) {
        const Case& c = cases[spool["id"].get<std::size_t>() - 1];
        EXPECT_EQ(spool["purchase_date"], c.stored) << c.cell;
    }

    // A valid row with id 7 comes before the faulty one. If rows were stored as they are read, it
    // would have stayed.
    write_file(file("irgendwann.csv"), std::string(kHeader) + "\r\n" + csv_row("7") + csv_row_bought("8", "irgendwann"));
    auto refused = import_from(app, file("irgendwann.csv"), false);
    ASSERT_FALSE(refused);
    // The whole message is compared here: the count first, then line, column and reason of the
    // entry. The faulty row is the third line, after the header and the valid row.
    EXPECT_EQ(refused.error(), "Import abgebrochen, nichts wurde übernommen: 1 Eintrag ist nicht lesbar; "
                               "Zeile 3, Spalte „purchase_date“: „irgendwann“ ist kein Datum");
    // Still the four from before, so the valid row with id 7 was not stored either.
    EXPECT_EQ(ok("get_spools", Json::object()).size(), cases.size());
}

// Calc and Excel read a cell of a German file as a number when it looks like
// one, and keep "00815" as 815.
TEST_F(SpoolExchangeTest, GermanFilesGuardTextsThatLookLikeNumbers) {
    struct Case {
        std::string text;
        bool guarded;
    };
    // The guard depends on the whole text looking like a number: digits with a separator, a
    // percent sign or a full exponent. "1e" has no digits after the e and "e5" none before it, so
    // both stay as they are, as do the ISO date and texts with letters such as "3D".
    const std::vector<Case> cases = {{"00815", true},  {"007", true},    {"1e5", true},     {"1E-3", true},
                                     {"1,5", true},    {"1.000", true},  {"12%", true},     {"3", true},
                                     {"Regal 3", false}, {"3D", false},  {"e5", false},     {"1e", false},
                                     {"2025-03-07", false}, {"A12", false}, {"%", false},    {",", false}};
    for (const Case& c : cases) {
        Json spool = sample_spool();
        spool["location"] = c.text;
        spool["color_code"] = c.text;
        save(spool);
    }
    ASSERT_TRUE(export_to(app, file("de.csv"), "csv-de"));
    ASSERT_TRUE(export_to(app, file("rfc.csv"), "csv"));
    const std::string german = read_file(file("de.csv"));
    const std::string rfc = read_file(file("rfc.csv"));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].text);
        const std::string cell = (cases[i].guarded ? "'" : "") + cases[i].text;
        // The row starts with its id, unguarded: a number column.
        EXPECT_NE(german.find(fmt::format("\r\n{};", i + 1)), std::string::npos);
        // The stock counts after the text tie the match to the location column. The colour code
        // holds the same text, so searching for the cell alone could find that one.
        EXPECT_NE(german.find(";" + cell + ";3;4294967295;"), std::string::npos) << german;
        // In the comma dialect "1,5" and "," need quotes for their comma, which has nothing to do
        // with the guard.
        const bool quoted = cases[i].text.find(',') != std::string::npos;
        const std::string rfc_cell = quoted ? "\"" + cases[i].text + "\"" : cases[i].text;
        EXPECT_NE(rfc.find("," + rfc_cell + ",3,4294967295,"), std::string::npos) << "the other dialect writes it as it is";
    }

    // Importing the German file gives back the texts without their apostrophes, so the guard is
    // not stored as part of the value.
    TestAppContext other;
    init_schema(other);
    auto imported = import_from(other, file("de.csv"), false);
    ASSERT_TRUE(imported) << imported.error();
    EXPECT_EQ(call(other, "get_spools").value(), call(app, "get_spools").value());
}

// Files as LibreOffice Calc saved them in the German locale, and as German
// Excel writes dates (tests/fixtures/spreadsheets/README.md).
TEST_F(SpoolExchangeTest, ASpreadsheetsGermanFileImportsWithEveryFieldKept) {
    const fs::path fixtures = fs::path(TROLVIN_TEST_FIXTURES) / "spreadsheets";
    // The expected records. Both files are meant to hold the same spools, so one list serves for
    // the two.
    const Json exported = Json::parse(read_file(fixtures / "spools.json"));
    for (const char* name : {"spools-de.calc.csv", "spools-de-dates.csv"}) {
        SCOPED_TRACE(name);
        // Each file gets an inventory of its own. Spools left from the first would otherwise be
        // updated by the second and could hide a field it failed to bring.
        TestAppContext empty;
        init_schema(empty);
        auto imported = import_from(empty, fixtures / name, false);
        ASSERT_TRUE(imported) << imported.error();
        EXPECT_EQ((*imported)["format"], "csv-de");
        EXPECT_EQ(call(empty, "get_spools").value(), exported);
    }

    // Calc saves a date it read as "07.03.2025" in its short form, whose century is a guess.
    TestAppContext empty;
    init_schema(empty);
    auto refused = import_from(empty, fixtures / "spools-de-dates.calc.csv", false);
    ASSERT_FALSE(refused);
    // A year in two digits is refused and not completed to a century. The message counts both
    // entries, and the match covers it up to the details of the first.
    EXPECT_NE(refused.error().find("2 Einträge sind nicht lesbar; Zeile 2, Spalte „purchase_date“: „07.03.25“ ist kein Datum"),
              std::string::npos)
        << refused.error();
    EXPECT_EQ(spools_rows(empty), std::vector<std::string>());
}

// A folder stands where the file should be. The import passes on the system's reason, and the
// export must fail without leaving its partial file beside the folder.
TEST_F(SpoolExchangeTest, OnlyRegularFilesAreReadAndWritten) {
    fs::create_directory(file("folder"));
    auto imported = import_from(app, file("folder"), true);
    ASSERT_FALSE(imported);
    EXPECT_NE(imported.error().find("Is a directory"), std::string::npos) << imported.error();
    auto exported = export_to(app, file("folder"), "csv");
    ASSERT_FALSE(exported);
    EXPECT_NE(exported.error().find("Export fehlgeschlagen"), std::string::npos) << exported.error();
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(files.path()), fs::directory_iterator()),
              std::vector<fs::path>{file("folder")})
        << "no partial file is left behind";
}

// Fails at two points: an unknown format is refused by name, and a missing table shows up while
// the data is being read. The old content must outlast both.
TEST_F(SpoolExchangeTest, AFailedExportLeavesTheOldFileWholeAndNoPartialFile) {
    write_file(file("out.csv"), "alter Inhalt");
    auto exported = export_to(app, file("out.csv"), "ods");
    ASSERT_FALSE(exported);
    EXPECT_EQ(read_file(file("out.csv")), "alter Inhalt");
    // A database that cannot be read fails after the partial file was made.
    open_db(app).exec("DROP TABLE spools");
    // With the table dropped, the export has a valid format and target and fails on the database
    // alone.
    exported = export_to(app, file("out.csv"), "csv");
    ASSERT_FALSE(exported);
    EXPECT_NE(exported.error().find("no such table: spools"), std::string::npos) << exported.error();
    EXPECT_EQ(read_file(file("out.csv")), "alter Inhalt");
    // The one entry is out.csv itself, so the partial file has been removed.
    EXPECT_EQ(std::distance(fs::directory_iterator(files.path()), fs::directory_iterator()), 1);
}

TEST_F(SpoolExchangeTest, AnExportRemovesItsOwnLeftoversAndKeepsTheTargetsPermissions) {
    save(sample_spool());
    // Two names an export to out.csv may have left: the target's name, ".partial-" and a decimal
    // number. 4294967295 is the largest 32-bit value.
    const std::vector<std::string> leftovers = {"out.csv.partial-1", "out.csv.partial-4294967295"};
    // Each of these misses the pattern in one way: no number, a letter after it, too many digits,
    // another target's name, a longer name in front, something behind the number, or no dash and
    // number. They belong to somebody else and must survive.
    const std::vector<std::string> not_ours = {"out.csv.partial-",     "out.csv.partial-12a",  "out.csv.partial-12345678901",
                                               "other.csv.partial-17", "xout.csv.partial-17",  "out.csv.partial-17.bak",
                                               "out.csv.partial"};
    for (const std::string& name : leftovers) write_file(file(name), "abgebrochen");
    for (const std::string& name : not_ours) write_file(file(name), "fremd");
    // An export to the same file running in another process right now.
    auto running = platform::FileClaim::create(file("out.csv.partial-99"));
    // The claim is held by `running` until the test ends. Its name fits the pattern of a leftover,
    // so the claim is what keeps the file from being cleaned away.
    ASSERT_TRUE(running);

    struct Case {
        fs::perms before;
    };
    // Two sets of permissions, 0600 and 0640. With a single one, a fixed mode given to each new
    // file could pass by chance.
    for (const Case c : {Case{fs::perms::owner_read | fs::perms::owner_write},
                         Case{fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read}}) {
        write_file(file("out.csv"), "alt");
        // Replace sets exactly these bits, whatever the process's umask gave the new file.
        fs::permissions(file("out.csv"), c.before, fs::perm_options::replace);
        auto exported = export_to(app, file("out.csv"), "csv");
        ASSERT_TRUE(exported) << exported.error();
        EXPECT_EQ(fs::status(file("out.csv")).permissions() & fs::perms::all, c.before);
        // Shows that the file was really replaced. An export that had left the old one in place
        // would have kept its permissions as well.
        EXPECT_NE(read_file(file("out.csv")), "alt");
    }
    for (const std::string& name : leftovers) EXPECT_FALSE(fs::exists(file(name))) << name;
    // The content is compared and not just the name, so overwriting a foreign file would show too.
    for (const std::string& name : not_ours) EXPECT_EQ(read_file(file(name)), "fremd") << name;
    EXPECT_TRUE(fs::exists(file("out.csv.partial-99"))) << "claimed by a running export";
}

// The file is several times the bound, so an import that held it, or its records, could
// not stay below. Under AddressSanitizer every byte read costs some forty times as much, and
// the peak counts every block the import ever freed (the sanitizer's quarantine keeps up to
// 256 MB of them): there a smaller file is read for its answer, and the bound is the other
// builds' to check.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kStreamedCsvBytes = 24u * 1024 * 1024;
constexpr bool kPeakIsTheImports = false;
#else
// 100 MiB against a growth bound of 32 MiB, so a reader that holds the file goes over it about
// three times.
constexpr std::size_t kStreamedCsvBytes = 100u * 1024 * 1024;
constexpr bool kPeakIsTheImports = true;
#endif
// In KiB, the unit of peak_kib(): 32 MiB.
constexpr std::size_t kStreamedGrowthBoundKib = 32u * 1024;

TEST_F(SpoolExchangeTest, ALongCsvIsStreamedInBoundedMemory) {
    const fs::path big = file("big.csv");
    const std::string row = csv_row("");
    {
        // The stream lives in a block of its own, so the file is flushed and closed before the
        // import opens it.
        std::ofstream out(big, std::ios::binary);
        out << kHeader << "\r\n";
        // Stops at the first row that reaches the size, so the file may run over by part of a row.
        for (std::size_t written = 0; written < kStreamedCsvBytes; written += row.size()) out << row;
        // The last row is broken, so that the import must read to the end to refuse it.
        out << "x\r\n";
    }
    // The same count, as a division rounded up. A row is 86 bytes long: 104857600 / 86 is a little
    // over 1219274, so 1219275 rows are written.
    const std::size_t rows = (kStreamedCsvBytes + row.size() - 1) / row.size();
    // Measured after the file is written, so what the writing took does not count as the import's
    // growth.
    const std::size_t before = reset_peak_kib();
    auto preview = import_from(app, big, true);
    const std::size_t grown_kib = peak_kib() - before;
    ASSERT_TRUE(preview) << preview.error();
    EXPECT_EQ((*preview)["new"], rows);
    ASSERT_EQ((*preview)["refused"].size(), 1u);
    EXPECT_EQ((*preview)["refused"][0]["line"], rows + 2);
    if (kPeakIsTheImports) EXPECT_LT(grown_kib, kStreamedGrowthBoundKib) << "the file is not held in memory";
}

// A JSON document larger than the bound on what is held beside its spools:
// neither its text nor its records are held, and a byte-order mark is read past.
TEST_F(SpoolExchangeTest, ALongJsonDocumentIsStreamedInBoundedMemory) {
    Json spool = sample_spool();
    spool.erase("id");
    // The comma belongs to the record, so the records can be written one after another. The broken
    // one at the end has none and closes the list.
    const std::string record = spool.dump() + ",";
    const fs::path big = file("big.json");
    std::size_t records = 0;
    {
        std::ofstream out(big, std::ios::binary);
        out << "\xEF\xBB\xBF{\"format\":\"trolvin-spools\",\"version\":1,\"spools\":[";
        // The record count goes up in the loop's step, together with the bytes, so it equals the
        // records written.
        for (std::size_t written = 0; written < kStreamedCsvBytes; written += record.size(), ++records) out << record;
        // The last record is broken, so that the import must read to the end to refuse it.
        out << "{\"name_en\":7}]}";
    }
    // A file below this limit would prove nothing here, so its size is checked before the import.
    if (kPeakIsTheImports) ASSERT_GT(fs::file_size(big), kMaxJsonListsBytes) << "larger than the old bound on a file";
    const std::size_t before = reset_peak_kib();
    auto preview = import_from(app, big, true);
    const std::size_t grown_kib = peak_kib() - before;
    ASSERT_TRUE(preview) << preview.error();
    EXPECT_EQ((*preview)["format"], "json");
    EXPECT_EQ((*preview)["new"], records);
    // At least one, since the last record has a number for a name and also lacks the other
    // required fields.
    ASSERT_GE((*preview)["refused"].size(), 1u);
    // Records are counted from 1 and there is no header, so the broken one is at records + 1, not
    // + 2 as in the CSV.
    EXPECT_EQ((*preview)["refused"][0]["line"], records + 1);
    if (kPeakIsTheImports) EXPECT_LT(grown_kib, kStreamedGrowthBoundKib) << "the file is not held in memory";
}

}  // namespace
}  // namespace trolvin::testing
