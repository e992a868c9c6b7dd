/*
 * Puts a spools.json into the data folder, runs the manual import command and checks three things
 * together: the answer, the rows in the database and where the file ended up. The import runs only
 * into an empty inventory, stores all elements or none, and renames the file to spools.json.bak
 * after the rows are stored. A failure before that rename leaves the file in place, so the user
 * can correct it and call again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/inventory/legacy_import.h"
#include "testing/spool_test_support.h"
#include "testing/test_support.h"

namespace fs = std::filesystem;

namespace trolvin::testing {
namespace {

// Status texts come back as successful answers, compared in full. A skipped import and a missing
// file are therefore not errors to the caller.
constexpr char kNotEmpty[] = "Datenbank ist nicht leer. Migration übersprungen.";
constexpr char kNoFile[] = "Keine spools.json gefunden.";
constexpr char kDone[] = "Migration erfolgreich abgeschlossen.";

class LegacyImportTest : public ::testing::Test {
protected:
    void SetUp() override { init_schema(app); }

    fs::path legacy_file() const { return app.data_dir() / "spools.json"; }
    fs::path moved_file() const { return app.data_dir() / "spools.json.bak"; }

    // One call through the command table with its diagnostic lines captured.
    std::expected<Json, std::string> migrate() {
        // Assigned inside the captured call, so the answer survives the capture. The output member
        // holds the lines of the latest call only.
        std::expected<Json, std::string> answer;
        output = capture_output([&] { answer = call(app, "manual_migrate_json"); });
        return answer;
    }

    Json list() {
        auto listed = call(app, "get_spools");
        EXPECT_TRUE(listed) << listed.error();
        return listed.value_or(Json());
    }

    TestAppContext app;
    CapturedOutput output;
};

// An element as the file may hold it: without colors, and without an id unless one is given. Tests
// that need colors add the key themselves.
Json legacy_spool(std::optional<std::uint64_t> id, std::string name = "PLA Basic") {
    Json spool = sample_spool();
    spool.erase("colors");
    spool["name_en"] = std::move(name);
    if (id) spool["id"] = *id;
    return spool;
}

// Building the array type explicitly keeps a single element wrapped in a list, as the import
// expects a sequence at the top.
std::string file_of(std::initializer_list<Json> spools) { return Json(Json::array_t(spools)).dump(2); }

TEST_F(LegacyImportTest, ANonEmptyInventoryIsLeftAloneWithTheFile) {
    ASSERT_TRUE(call(app, "save_spool", {{"spool", sample_spool()}}));
    const std::string content = file_of({legacy_spool(7)});
    write_file(legacy_file(), content);
    // Compared after the call: a skipped import must neither add to the existing rows nor alter
    // them.
    const auto before = spools_rows(app);

    auto answer = migrate();
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, kNotEmpty);
    EXPECT_EQ(spools_rows(app), before);
    EXPECT_EQ(read_file(legacy_file()), content);
    EXPECT_FALSE(fs::exists(moved_file()));
}

TEST_F(LegacyImportTest, NoFileIsAStatusNotAnError) {
    auto answer = migrate();
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, kNoFile);
    EXPECT_TRUE(spools_rows(app).empty());
}

TEST_F(LegacyImportTest, AnEmptyArrayIsMovedAsideWithoutRows) {
    // The odd spacing shows that the file is moved as it is, byte for byte, and not written anew.
    // An empty list still counts as a finished import.
    write_file(legacy_file(), " [ ]\n");
    auto answer = migrate();
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, kDone);
    EXPECT_EQ(output.out, "Starte manuelle Migration von spools.json nach SQLite...\n");
    EXPECT_TRUE(spools_rows(app).empty());
    EXPECT_FALSE(fs::exists(legacy_file()));
    EXPECT_EQ(read_file(moved_file()), " [ ]\n");
}

TEST_F(LegacyImportTest, ElementsAreStoredAsGivenWithTheirIds) {
    // A blank name and missing optional keys are accepted on import; the absent keys come back as
    // null below.
    Json blank_name = legacy_spool(std::nullopt, "  ");
    for (const char* key : {"name_de", "color_code", "price", "purchase_date"}) blank_name.erase(key);
    Json with_colors = legacy_spool(std::nullopt, "Bunt");
    with_colors["colors"] = Json::array({"#FF0000", "#0000FF"});
    with_colors["manufacturer"] = "Zeta";
    write_file(legacy_file(), file_of({legacy_spool(7), blank_name, with_colors}));

    auto answer = migrate();
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, kDone);

    Json expected_first = legacy_spool(7);
    expected_first["colors"] = Json::array();
    Json expected_blank = blank_name;
    // The first element brings id 7, so the two without an id get 8 and 9 in file order.
    expected_blank["id"] = 8;  // the next id SQLite assigns; no automatic name on import
    expected_blank["colors"] = Json::array();
    for (const char* key : {"name_de", "color_code", "price", "purchase_date"}) expected_blank[key] = nullptr;
    Json expected_colors = with_colors;
    expected_colors["id"] = 9;
    expected_colors["colors"] = Json::array();  // validated, never stored
    // Listed by manufacturer, then name: the blank name sorts first.
    EXPECT_EQ(list(), Json::array({expected_blank, expected_first, expected_colors}));

    // Read from the table itself, because the list answers a NULL colors column as an empty array
    // and would hide the difference.
    SQLite::Database db = open_db(app);
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM spools WHERE colors IS NULL").getInt(), 3);
    EXPECT_FALSE(fs::exists(legacy_file()));
    EXPECT_TRUE(fs::exists(moved_file()));
}

TEST_F(LegacyImportTest, AFailingInsertImportsNothingAndAFixedFileImportsWhole) {
    // The second id 3 breaks the unique key after two good inserts, which must be undone with it.
    write_file(legacy_file(), file_of({legacy_spool(1), legacy_spool(3), legacy_spool(3, "Doppelt")}));

    // The second attempt proves that the first left nothing behind: with rows 1 and 3 still stored
    // it would answer that the database is not empty instead of giving the same error.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        auto answer = migrate();
        ASSERT_FALSE(answer) << answer->dump();
        EXPECT_NE(answer.error().find("UNIQUE constraint failed: spools.id"), std::string::npos) << answer.error();
        EXPECT_TRUE(spools_rows(app).empty());
        EXPECT_TRUE(fs::exists(legacy_file()));
        EXPECT_FALSE(fs::exists(moved_file()));
    }

    write_file(legacy_file(), file_of({legacy_spool(1), legacy_spool(3), legacy_spool(4, "Doppelt")}));
    auto answer = migrate();
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, kDone);
    std::vector<std::uint64_t> ids;
    for (const Json& spool : list()) ids.push_back(spool["id"].get<std::uint64_t>());
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::uint64_t>{1, 3, 4}));
}

TEST_F(LegacyImportTest, AnIdBeyondTheRowIdRangeImportsNothing) {
    // The largest unsigned 64-bit number parses as an id, but SQLite row ids are signed and end at
    // 9223372036854775807. The valid element before it must not stay either.
    write_file(legacy_file(), file_of({legacy_spool(2), legacy_spool(18446744073709551615u)}));
    auto answer = migrate();
    ASSERT_FALSE(answer) << answer->dump();
    EXPECT_NE(answer.error().find("18446744073709551615"), std::string::npos) << answer.error();
    EXPECT_TRUE(spools_rows(app).empty());
    EXPECT_TRUE(fs::exists(legacy_file()));
}

TEST_F(LegacyImportTest, TextThatIsNoListOfSpoolsIsAParseErrorAndChangesNothing) {
    // Three elements with one fault each: a required field missing, a count below zero, and colors
    // present but null, which is refused although leaving the key out is allowed.
    Json missing_field = legacy_spool(1);
    missing_field.erase("location");
    Json negative_stock = legacy_spool(2);
    negative_stock["in_stock_spools"] = -1;
    Json null_colors = legacy_spool(3);
    null_colors["colors"] = nullptr;

    struct Case {
        std::string label;
        std::string content;
        std::string detail;  // expected somewhere after the prefix
    };
    // Syntax faults are matched by their position, faults in an element by the field they concern.
    // In the missing-field case a good element comes first, so the test also shows that nothing is
    // stored before the whole text is accepted.
    const std::vector<Case> cases = {
        {"byte-order mark", "\xEF\xBB\xBF[]", "line 1, column 1"},
        {"broken syntax", "[\n  {\"manufacturer\": }\n]", "line 2"},
        {"text after the array", "[] []", "line 1"},
        {"an object instead of an array", R"({"spools": []})", "expected a sequence"},
        {"element without a required field", file_of({legacy_spool(9), missing_field}), "missing field `location`"},
        {"negative stock", file_of({negative_stock}), "`in_stock_spools`"},
        {"colors null", file_of({null_colors}), "`colors`"},
        {"a key given twice", "[{\"manufacturer\": \"A\",\n \"manufacturer\": \"B\"}]", "duplicate key \"manufacturer\""},
        {"empty file", "", "line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        write_file(legacy_file(), c.content);
        auto answer = migrate();
        ASSERT_FALSE(answer) << answer->dump();
        EXPECT_TRUE(answer.error().starts_with("JSON Parse Error: ")) << answer.error();
        EXPECT_NE(answer.error().find(c.detail), std::string::npos) << answer.error();
        EXPECT_TRUE(spools_rows(app).empty());
        // The file must keep its exact content and name after a parse error.
        EXPECT_EQ(read_file(legacy_file()), c.content);
        EXPECT_FALSE(fs::exists(moved_file()));
    }
}

TEST_F(LegacyImportTest, UnreadableFilesAnswerTheFileError) {
    // Invalid UTF-8 inside a string: a file fault, found before any parsing.
    write_file(legacy_file(), "[{\"manufacturer\": \"\xC3\x28\"}]");
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is no continuation byte. The message must
    // name UTF-8 and not carry the parse prefix.
    auto bad_text = migrate();
    ASSERT_FALSE(bad_text) << bad_text->dump();
    EXPECT_FALSE(bad_text.error().starts_with("JSON Parse Error")) << bad_text.error();
    EXPECT_NE(bad_text.error().find("UTF-8"), std::string::npos) << bad_text.error();
    EXPECT_TRUE(fs::exists(legacy_file()));

    // The file has to go first, since a folder cannot be created under a name already taken.
    // Reading the folder then answers the system's own text for EISDIR.
    fs::remove(legacy_file());
    fs::create_directory(legacy_file());
    auto folder = migrate();
    ASSERT_FALSE(folder) << folder->dump();
    EXPECT_EQ(folder.error(), std::error_code(EISDIR, std::generic_category()).message());
    EXPECT_TRUE(spools_rows(app).empty());
}

TEST_F(LegacyImportTest, AnExistingBackupNameIsReplaced) {
    // A backup left from before does not block the move; its content is lost to the new one.
    write_file(moved_file(), "alter Inhalt");
    const std::string content = file_of({legacy_spool(5)});
    write_file(legacy_file(), content);

    auto answer = migrate();
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, kDone);
    EXPECT_EQ(read_file(moved_file()), content);
    EXPECT_FALSE(fs::exists(legacy_file()));
}

TEST_F(LegacyImportTest, AFailedMoveKeepsTheRowsAndAnotherCallDoesNotImportAgain) {
    // A non-empty folder under the backup name makes the rename fail.
    fs::create_directories(moved_file() / "inhalt");
    write_file(legacy_file(), file_of({legacy_spool(5), legacy_spool(6)}));

    // The rows are already stored when the rename fails, so the call answers an error although
    // both spools are in the list.
    auto answer = migrate();
    ASSERT_FALSE(answer) << answer->dump();
    EXPECT_FALSE(answer.error().empty());
    EXPECT_EQ(list().size(), 2u);
    EXPECT_TRUE(fs::exists(legacy_file()));

    // The file is still there, but the inventory is no longer empty. The repeated call therefore
    // stops before reading it, and the count stays at 2 instead of failing on ids 5 and 6.
    auto again = migrate();
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(*again, kNotEmpty);
    EXPECT_EQ(list().size(), 2u);
}

TEST_F(LegacyImportTest, ARelocationOrFolderFailureIsAnswered) {
    write_file(legacy_file(), file_of({legacy_spool(5)}));
    // Makes the lookup of the local data folder fail. The message is passed on behind a fixed
    // prefix, and the file is not moved.
    app.local_error = "kein Ordner";
    auto answer = migrate();
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "Konnte LocalAppData Verzeichnis nicht finden: kein Ordner");
    EXPECT_TRUE(fs::exists(legacy_file()));
}

}  // namespace
}  // namespace trolvin::testing
