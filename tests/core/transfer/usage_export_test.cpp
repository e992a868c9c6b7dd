/*
 * Checks the files that export_prints and export_journal write as csv, csv-de and json, against
 * data that SetUp records through the program's own commands. The tests call export_to, which
 * writes into a temporary directory and answers a row count, and then read the file back. CSV is
 * searched or compared as text, JSON is parsed first. The expected rows rely on the ids that the
 * order of calls in SetUp gives out: spools 1 and 2, project 1, prints 1 and 2.
 */
#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "testing/scoped_time_zone.h"
#include "testing/test_support.h"
#include "testing/usage_test_support.h"

namespace fs = std::filesystem;

namespace trolvin::testing {
namespace {

class UsageExportTest : public UsageTest {
protected:
    // Two spools, one priced so that costs come out exactly (32 / 1024 per
    // gram), the other without price and deleted; a project; a print on both
    // spools named like a formula, and an older one.
    void SetUp() override {
        UsageTest::SetUp();
        // The price is passed as Json so that one spool can carry a number and the other null. 32
        // / 1024 is 0.03125 per gram, which a binary double holds exactly.
        for (auto [label, material, price] : {std::tuple{"L1", "PLA", Json(32)}, std::tuple{"L2", "PETG", Json(nullptr)}}) {
            Json sent = sample_spool();
            sent["name_en"] = label;
            sent["type"] = material;
            sent["weight_total"] = 1024;
            sent["price"] = price;
            ok("save_spool", {{"spool", sent}});
        }
        ok("save_project", {{"project", {{"name", "Regal"}, {"notes", ""}}}});
        // Recorded first, so it gets id 1 although its time is the later one. An export sorted by
        // id instead of printed_at would put it before the Vase and fail.
        Json shelf = print_of(Json::array({{{"spool_id", 1}, {"grams", 12.5}}, {{"spool_id", 2}, {"grams", 2.25}}}),
                              "=Halter", "2026-12-01T09:15");
        shelf["project_id"] = 1;
        ok("record_print", {{"print", shelf}});
        ok("record_print", {{"print", print_of(Json::array({{{"spool_id", 1}, {"grams", 40}}}), "Vase", "2026-11-30T08:00")}});
        // This has to come after the prints, because a new usage of a spool that no longer exists
        // is refused.
        ok("delete_spool", {{"id", 2}});
    }

    // Hands back the command's error instead of failing the test, so that refusals can be checked
    // too. On success the value is the number of rows written.
    std::expected<Json, std::string> export_to(std::string_view command, const std::string& name, const std::string& format) {
        return call(app, command, {{"path", (files.path() / name).string()}, {"format", format}});
    }

    TempDir files;
};

struct PrintsCase {
    const char* format;
    std::string text;
};

TEST_F(UsageExportTest, PrintsAreOneRowPerUsageOldestFirstInEachDialect) {
    // Both dialects put an apostrophe before the leading "=", so a spreadsheet shows the name
    // instead of calculating it. csv-de starts with a UTF-8 byte order mark and separates with
    // semicolons, which lets 1,25 stand unquoted with its decimal comma. Costs are rounded to
    // hundredths: 40 g give 1.25, and 12.5 g give 0.390625, shown as 0.39.
    const PrintsCase cases[] = {
        {"csv",
         "print_id,printed_at,name,status,duration_s,project_id,project_name,spool_id,spool_label,material,grams,cost,notes\r\n"
         "2,2026-11-30 08:00:00,Vase,done,5400,,,1,L1,PLA,40,1.25,\r\n"
         "1,2026-12-01 09:15:00,'=Halter,done,5400,1,Regal,1,L1,PLA,12.5,0.39,\r\n"
         "1,2026-12-01 09:15:00,'=Halter,done,5400,1,Regal,2,,PETG,2.25,,\r\n"},
        {"csv-de",
         "\xEF\xBB\xBFprint_id;printed_at;name;status;duration_s;project_id;project_name;spool_id;spool_label;material;grams;"
         "cost;notes\r\n"
         "2;2026-11-30 08:00:00;Vase;done;5400;;;1;L1;PLA;40;1,25;\r\n"
         "1;2026-12-01 09:15:00;'=Halter;done;5400;1;Regal;1;L1;PLA;12,5;0,39;\r\n"
         "1;2026-12-01 09:15:00;'=Halter;done;5400;1;Regal;2;;PETG;2,25;;\r\n"},
    };
    for (const PrintsCase& c : cases) {
        SCOPED_TRACE(c.format);
        // The file name has no extension and stays the same for both dialects, so the format must
        // come from the argument and the second export must replace the first file.
        auto rows = export_to("export_prints", "drucke", c.format);
        ASSERT_TRUE(rows) << rows.error();
        // Usages are counted, not prints: one for the Vase and two for the other print.
        EXPECT_EQ(*rows, 3);
        EXPECT_EQ(read_file(files.path() / "drucke"), c.text);
    }

    auto rows = export_to("export_prints", "drucke.json", "json");
    ASSERT_TRUE(rows) << rows.error();
    EXPECT_EQ(*rows, 3);
    // OrderedJson keeps the keys in file order, so the dump below also fixes their order.
    const OrderedJson document = OrderedJson::parse(read_file(files.path() / "drucke.json"));
    EXPECT_EQ(document["format"], "trolvin-prints");
    EXPECT_EQ(document["version"], 1);
    ASSERT_EQ(document["usages"].size(), 3u);
    // The document keeps what the spreadsheet changes: the name without an apostrophe, the time as
    // stored and the cost unrounded.
    EXPECT_EQ(document["usages"][1].dump(),
              R"({"print_id":1,"printed_at":"2026-12-01T09:15","name":"=Halter","status":"done","duration_s":5400,)"
              R"("project_id":1,"project_name":"Regal","spool_id":1,"spool_label":"L1","material":"PLA","grams":12.5,)"
              R"("cost":0.390625,"notes":""})");
    // The deleted spool has no label left to show. JSON says null where CSV leaves the cell empty.
    EXPECT_EQ(document["usages"][2]["spool_label"], nullptr);
}

TEST_F(UsageExportTest, AnUnknownDurationIsAnEmptyCell) {
    Json print = print_of(Json::array({{{"spool_id", 1}, {"grams", 1}}}), "Leer", "2026-12-02T10:00");
    print["duration_s"] = nullptr;
    const Json recorded = ok("record_print", {{"print", print}});
    auto rows = export_to("export_prints", "drucke.csv", "csv");
    ASSERT_TRUE(rows) << rows.error();
    // After "done" come three empty cells, for duration, project id and project name, and then
    // spool 1. A duration written as 0 would break the match.
    const std::string row = fmt::format("\r\n{},2026-12-02 10:00:00,Leer,done,,,,1,", recorded["id"].get<std::uint64_t>());
    EXPECT_NE(read_file(files.path() / "drucke.csv").find(row), std::string::npos) << read_file(files.path() / "drucke.csv");
    rows = export_to("export_prints", "drucke.json", "json");
    ASSERT_TRUE(rows) << rows.error();
    // This print has the latest time, so its usage is the last one.
    EXPECT_EQ(Json::parse(read_file(files.path() / "drucke.json"))["usages"].back()["duration_s"], nullptr);
}

TEST_F(UsageExportTest, TheJournalIsOneRowPerEventOldestFirst) {
    Json events = ok("get_journal");
    // get_journal answers newest first and the export is oldest first, so the expected list is
    // turned round.
    std::reverse(events.begin(), events.end());
    // The answer's print time is the print's own: the export keeps the journal's rows as stored.
    for (Json& event : events) event.erase("printed_at");
    // The printer's name is the answer's alone, read when asked.
    for (Json& event : events) event.erase("printer_name");

    auto rows = export_to("export_journal", "protokoll.json", "json");
    ASSERT_TRUE(rows) << rows.error();
    EXPECT_EQ(*rows, events.size());
    EXPECT_EQ(Json::parse(read_file(files.path() / "protokoll.json"))["journal"], events);

    rows = export_to("export_journal", "protokoll.csv", "csv");
    ASSERT_TRUE(rows) << rows.error();
    EXPECT_EQ(*rows, events.size());
    const std::string text = read_file(files.path() / "protokoll.csv");
    EXPECT_TRUE(text.starts_with("id,at,spool_id,spool_label,kind,grams_delta,weight_after,print_id,details\r\n")) << text;
    // One line for the header and one per event. This holds as long as no cell contains a line
    // break of its own.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(events.size()) + 1);
    // A use: negative grams, the print, its details as JSON in one quoted cell.
    EXPECT_NE(text.find(",L1,used,-40,"), std::string::npos) << text;
    EXPECT_NE(text.find(",2,\"{\"\"print_name\"\":\"\"Vase\"\"}\"\r\n"), std::string::npos) << text;
}

// What binary fractions and UTC make of a figure and a moment, as the
// spreadsheet shows it and as the document keeps it.
TEST_F(UsageExportTest, SpreadsheetsGetLocalTimesAndHundredthsTheDocumentWhatIsStored) {
    // Fixes the zone for the whole test, so the expected local times don't depend on the machine's
    // setting.
    ScopedTimeZone zone(kCentralEuropeanTime);
    // The sum 0.1 + 0.2 is slightly more than 0.3 in binary. The price is chosen so that grams
    // times price comes to about 0.689655, which the spreadsheet must show as 0.69.
    open_db(app).exec("UPDATE print_usages SET grams = 0.1 + 0.2, price_per_gram = 0.6896549999999999 / (0.1 + 0.2) "
                      "WHERE print_id = 2");
    struct Moment {
        const char* utc;
        const char* local;
    };
    const Moment moments[] = {{"2026-07-01T22:30:05Z", "2026-07-02 00:30:05"},   // summer time: two hours ahead
                              {"2026-12-31T23:59:59Z", "2027-01-01 00:59:59"},   // standard time: one
                              {"2026-10-25T00:30:00Z", "2026-10-25 02:30:00"},   // the hour the clock goes back, twice
                              {"2026-10-25T01:30:00Z", "2026-10-25 02:30:00"}};
    SQLite::Database db = open_db(app);
    for (std::size_t i = 0; i < std::size(moments); ++i) {
        SQLite::Statement update(db, "UPDATE journal_events SET at = ?, grams_delta = ?, weight_after = ? WHERE id = ?");
        update.bind(1, moments[i].utc);
        update.bind(2, -(0.1 + 0.2));
        // The weights run from just under 456.6 down to about 456.597, and each of them rounds to
        // 456.60, written as 456,6.
        update.bind(3, 456.59999999999997 - static_cast<double>(i) * 0.001);
        update.bind(4, static_cast<std::int64_t>(i + 1));
        // Makes sure that an event with this id exists, since an update that hits no row is not an
        // error in SQL.
        ASSERT_EQ(update.exec(), 1);
    }

    ASSERT_TRUE(export_to("export_prints", "drucke.csv", "csv"));
    // A print's time is already local, so 08:00 stays 08:00 here. Only the journal's UTC times are
    // shifted.
    EXPECT_NE(read_file(files.path() / "drucke.csv").find("\r\n2,2026-11-30 08:00:00,Vase,done,5400,,,1,L1,PLA,0.3,0.69,\r\n"),
              std::string::npos)
        << read_file(files.path() / "drucke.csv");
    ASSERT_TRUE(export_to("export_journal", "protokoll.csv", "csv-de"));
    const std::string journal = read_file(files.path() / "protokoll.csv");
    const char* weights[] = {"456,6", "456,6", "456,6", "456,6"};
    for (std::size_t i = 0; i < std::size(moments); ++i) {
        SCOPED_TRACE(moments[i].utc);
        // The leading line break ties the match to the start of a row, so the id can't match
        // inside another cell.
        const std::string row = fmt::format("\r\n{};{};", i + 1, moments[i].local);
        const std::size_t at = journal.find(row);
        ASSERT_NE(at, std::string::npos) << journal;
        EXPECT_NE(journal.find(fmt::format(";-0,3;{};", weights[i]), at), std::string::npos) << journal.substr(at, 80);
    }

    ASSERT_TRUE(export_to("export_journal", "protokoll.json", "json"));
    const Json document = Json::parse(read_file(files.path() / "protokoll.json"));
    EXPECT_EQ(document["journal"][0]["at"], "2026-07-01T22:30:05Z");
    // Compared without tolerance: the number has to survive being written and parsed again bit for
    // bit.
    EXPECT_EQ(document["journal"][0]["grams_delta"], -(0.1 + 0.2));
    ASSERT_TRUE(export_to("export_prints", "drucke.json", "json"));
    const Json prints = Json::parse(read_file(files.path() / "drucke.json"));
    EXPECT_EQ(prints["usages"][0]["printed_at"], "2026-11-30T08:00");
    EXPECT_EQ(prints["usages"][0]["grams"], 0.1 + 0.2);
    // The unrounded cost must be in the document, so finding exactly 0.69 would mean that the
    // spreadsheet's rounding had leaked into it.
    EXPECT_NE(prints["usages"][0]["cost"], 0.69);
}

TEST_F(UsageExportTest, AnUnknownFormatWritesNoFile) {
    for (const char* command : {"export_prints", "export_journal"}) {
        auto rows = export_to(command, "aus.ods", "ods");
        ASSERT_FALSE(rows) << command;
        EXPECT_NE(rows.error().find("Unbekanntes Format „ods“"), std::string::npos) << rows.error();
    }
    // Checked after both commands, so neither may create the file before it has looked at the
    // format.
    EXPECT_TRUE(fs::is_empty(files.path()));
}

}  // namespace
}  // namespace trolvin::testing
