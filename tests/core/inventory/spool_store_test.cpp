/*
 * Drives the spool commands by name, as a caller of the application would, and checks their
 * answers and the rows they leave behind. The tests save through save_spool, read back through
 * get_spools or get_spool, and open the database themselves where the answer does not show what is
 * stored. Hand-written SQL also produces rows that the save command is not used for, such as
 * broken colour lists or values out of range. Failures are compared by their error text, and
 * several tests compare the table before and after to show that a refused command changed nothing.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/inventory/spool_store.h"
#include "testing/spool_test_support.h"
#include "testing/test_support.h"

namespace trolvin::testing {
namespace {

// GoogleTest builds a new fixture for each test, so the context and its schema are set up again
// and no test sees the spools of another.
class SpoolsTest : public ::testing::Test {
protected:
    void SetUp() override { init_schema(app); }

    // Uses its own connection, which is closed on return, so none stays open while the next
    // command runs.
    void exec(const std::string& sql) {
        SQLite::Database db = open_db(app);
        db.exec(sql);
    }

    // Reads the stored value past the commands. The column name is joined into the SQL because
    // SQLite binds values, not names.
    std::string column_text(const std::string& column, std::int64_t id) {
        SQLite::Database db = open_db(app);
        SQLite::Statement query(db, "SELECT " + column + " FROM spools WHERE id = ?1");
        query.bind(1, id);
        EXPECT_TRUE(query.executeStep()) << "no row " << id;
        // SQL NULL gets a text of its own, so a test can tell it from an empty text. Numbers come
        // back as text: a stored 5 reads as "5".
        return query.getColumn(0).isNull() ? std::string("<NULL>") : query.getColumn(0).getString();
    }

    // A stored row written by hand, as older versions or other tools leave them.
    std::int64_t insert_raw(const std::string& colors_literal = "NULL") {
        // The literal goes into the statement as SQL source, so a text needs its own quotes: ''
        // stores an empty text, NULL stores no value.
        SQLite::Database db = open_db(app);
        db.exec("INSERT INTO spools (manufacturer, name_en, material, color, diameter, weight_total, weight_empty, "
                "weight_remaining, location, colors) VALUES ('Raw', 'Row', 'PLA', '#000000', 1.75, 1000, 250, "
                "500, 'Keller', " +
                colors_literal + ")");
        // SQLite keeps the last row id per connection, so it has to be asked here, before db
        // closes.
        return db.getLastInsertRowid();
    }

    // For saves that are expected to work. A refusal is recorded as a test failure with its error,
    // and the caller goes on with a null value.
    Json save(const Json& spool) {
        auto saved = call(app, "save_spool", {{"spool", spool}});
        EXPECT_TRUE(saved) << saved.error();
        return saved.value_or(Json());
    }

    Json list() {
        auto listed = call(app, "get_spools");
        EXPECT_TRUE(listed) << listed.error();
        return listed.value_or(Json());
    }

    TestAppContext app;
};

// A sample spool that differs just in maker, label and material, the fields on which the sorting
// and numbering tests depend.
Json named(std::string manufacturer, std::string name, std::string type = "PLA") {
    Json spool = sample_spool();
    spool["manufacturer"] = std::move(manufacturer);
    spool["name_en"] = std::move(name);
    spool["type"] = std::move(type);
    return spool;
}

TEST_F(SpoolsTest, EmptyTableListsNothing) { EXPECT_EQ(list(), Json::array()); }

TEST_F(SpoolsTest, EveryFieldSurvivesSaveAndList) {
    const Json sent = sample_spool();
    // Takes the answer as raw text instead of through call, because the order of its keys is
    // checked below and OrderedJson has to read it from that text.
    auto answer = dispatch("save_spool", Json{{"spool", sent}}.dump(), app);
    ASSERT_TRUE(answer) << answer.error();

    // The answer's fields come in the record's order.
    const auto ordered = OrderedJson::parse(*answer);
    std::vector<std::string> keys;
    for (const auto& [key, value] : ordered.items()) keys.push_back(key);
    const std::vector<std::string> expected_keys = {
        "id",          "manufacturer",   "name_en",          "name_de",         "type",
        "color",       "color_name_en",  "color_name_de",    "color_code",      "colors",
        "diameter",    "weight_total",   "weight_empty",     "weight_remaining", "location",
        "in_stock_spools", "in_stock_refills", "price",      "purchase_date"};
    EXPECT_EQ(keys, expected_keys);

    // The id is the one value the sender did not give. With it filled in, the answer must equal
    // what was sent, field by field.
    Json expected = sent;
    expected["id"] = ordered["id"];
    ASSERT_TRUE(expected["id"].is_number_unsigned()) << *answer;
    EXPECT_EQ(Json::parse(*answer), expected);
    EXPECT_EQ(list(), Json::array({expected}));
}

TEST_F(SpoolsTest, AbsentOptionalFieldsAreStoredAndListedAsNull) {
    Json sent = sample_spool();
    for (const char* key : {"name_de", "color_code", "colors", "price", "purchase_date"}) sent.erase(key);
    // A null id asks for a new row, just as a missing one does.
    sent["id"] = nullptr;
    const Json saved = save(sent);

    for (const char* key : {"name_de", "color_code", "price", "purchase_date"}) {
        EXPECT_TRUE(saved[key].is_null()) << key;
        EXPECT_EQ(column_text(key, saved["id"].get<std::int64_t>()), "<NULL>") << key;
    }
    // Colours differ from the other optional fields: a missing list comes back as an empty list,
    // not as null.
    EXPECT_EQ(saved["colors"], Json::array());
    EXPECT_EQ(list(), Json::array({saved}));
}

TEST_F(SpoolsTest, UpdateChangesTheRecordAndKeepsColumnsItDoesNotCarry) {
    const Json first = save(sample_spool());
    const auto id = first["id"].get<std::int64_t>();
    // Fills columns that the record does not carry, to show that an update leaves them alone. The
    // old timestamps make a renewed updated_at visible however quickly the save follows the
    // insert.
    exec("UPDATE spools SET color_name = 'Alt', product_code = 'P-1', variant_id = 5, "
         "created_at = '2001-01-01 00:00:00', updated_at = '2001-01-01 00:00:00' WHERE id = " +
         std::to_string(id));

    Json changed = first;
    changed["name_en"] = "PLA Matte";
    // Null, the empty list and 0 are values to be written here. An update that skipped them would
    // keep the earlier ones and fail the comparison below.
    changed["name_de"] = nullptr;
    changed["colors"] = Json::array();
    changed["weight_remaining"] = 12.5;
    changed["in_stock_spools"] = 0;
    changed["price"] = nullptr;
    const Json updated = save(changed);

    EXPECT_EQ(updated, changed);
    EXPECT_EQ(list(), Json::array({changed}));
    EXPECT_EQ(column_text("color_name", id), "Alt");
    EXPECT_EQ(column_text("product_code", id), "P-1");
    EXPECT_EQ(column_text("variant_id", id), "5");
    EXPECT_EQ(column_text("created_at", id), "2001-01-01 00:00:00");
    EXPECT_NE(column_text("updated_at", id), "2001-01-01 00:00:00");
}

TEST_F(SpoolsTest, BlankNameIsNumberedAfterTheSpoolsOfTheSameMaterial) {
    for (const char* name : {"Eins", "Zwei", "Drei"}) save(named("Bambu Lab", name, "PETG"));
    save(named("Bambu Lab", "klein", "petg"));  // another material: the comparison is exact
    save(named("Bambu Lab", "PLA", "PLA"));

    const Json saved = save(named("Bambu Lab", "  ", "PETG"));
    // The number is the count of stored spools with the same material plus one: three PETG rows
    // give 4, and the petg row is not among them.
    EXPECT_EQ(saved["name_en"], "PETG #4");
    ASSERT_TRUE(saved["id"].is_number_unsigned());
    EXPECT_EQ(column_text("name_en", saved["id"].get<std::int64_t>()), "PETG #4");

    // Unicode white space counts as blank; the empty text too.
    EXPECT_EQ(save(named("Bambu Lab", "\u00A0\u3000\t\n", "PLA"))["name_en"], "PLA #2");
    // No TPU spool is stored yet, so the count is 0 and the number 1.
    EXPECT_EQ(save(named("Bambu Lab", "", "TPU"))["name_en"], "TPU #1");
    // A label with any other character is kept as given, blanks included.
    EXPECT_EQ(save(named("Bambu Lab", " x\u00A0", "PLA"))["name_en"], " x\u00A0");
}

TEST_F(SpoolsTest, BlankNameOnUpdateCountsTheSpoolItself) {
    Json spool = save(named("Bambu Lab", "Einzige", "ASA"));
    spool["name_en"] = " ";
    const Json updated = save(spool);
    // The row being updated is already stored as ASA and is counted too: 1 + 1 gives 2, although
    // it is the sole spool of its material.
    EXPECT_EQ(updated["name_en"], "ASA #2");
    EXPECT_EQ(updated["id"], spool["id"]);
    EXPECT_EQ(list().size(), 1u);
}

TEST_F(SpoolsTest, IdZeroInsertsANewRow) {
    const Json first = save(sample_spool());
    Json spool = sample_spool();
    // Zero is taken as no id yet, so this save must add a second row and not look for a row 0.
    spool["id"] = 0;
    const Json second = save(spool);
    ASSERT_TRUE(second["id"].is_number_unsigned());
    EXPECT_NE(second["id"], 0);
    EXPECT_NE(second["id"], first["id"]);
    EXPECT_EQ(list().size(), 2u);
}

TEST_F(SpoolsTest, SaveWithAnIdThatMatchesNoRowFailsAndWritesNothing) {
    const Json kept = save(sample_spool());
    const Json removed = save(named("Prusa", "Galaxy Black"));
    ASSERT_TRUE(call(app, "delete_spool", {{"id", removed["id"]}}));
    // Taken after the deletion, so each refused save below is compared with the table as it stood
    // just before.
    const auto before = spools_rows(app);

    // Three ways to miss: an id whose row was deleted, one that was never given out, and 2^64 - 1,
    // which does not fit the signed 64-bit integers of SQLite.
    for (const Json& id : {removed["id"], Json(999), Json(18446744073709551615u)}) {
        SCOPED_TRACE(id.dump());
        // The blank label calls for a generated one as well. The save must still end in the
        // not-found error and store nothing.
        Json spool = named("Prusa", "");
        spool["id"] = id;
        auto answer = call(app, "save_spool", {{"spool", spool}});
        ASSERT_FALSE(answer) << answer->dump();
        EXPECT_EQ(answer.error(), "Spool ID nicht gefunden");
        EXPECT_EQ(spools_rows(app), before);
    }
    EXPECT_EQ(list(), Json::array({kept}));
}

TEST_F(SpoolsTest, ColorsAreStoredAsCompactJsonOrAsEmptyText) {
    struct Case {
        Json colors;  // null: key left out
        std::string stored;
    };
    // A missing key and an empty list are both stored as empty text, not as NULL. Other lists are
    // stored without spaces between the elements, and "Grün" keeps its letter instead of an escape
    // sequence.
    const std::vector<Case> cases = {
        {nullptr, ""},
        {Json::array(), ""},
        {Json::array({"#FF0000", "#00FF00"}), R"(["#FF0000","#00FF00"])"},
        {Json::array({"Grün", "say \"hi\""}), R"(["Grün","say \"hi\""])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colors.dump());
        Json spool = sample_spool();
        if (c.colors.is_null()) {
            spool.erase("colors");
        } else {
            spool["colors"] = c.colors;
        }
        const Json saved = save(spool);
        const auto id = saved["id"].get<std::int64_t>();
        EXPECT_EQ(column_text("colors", id), c.stored);

        const Json expected_colors = c.colors.is_null() ? Json::array() : c.colors;
        EXPECT_EQ(saved["colors"], expected_colors);
        // Rows of earlier cases stay in the table, so the list grows with each pass and the saved
        // spool has to be found by its id.
        bool found = false;
        for (const Json& listed : list()) {
            if (listed["id"] == saved["id"]) {
                found = true;
                EXPECT_EQ(listed["colors"], expected_colors);
            }
        }
        EXPECT_TRUE(found);
    }
}

TEST_F(SpoolsTest, StoredColorsThatAreNoListOfTextsReadAsEmpty) {
    // One element of the wrong type spoils the whole list: ["#111111",2] reads as empty, not as
    // its first colour. Spaces between the elements do no harm, as the last case shows.
    const std::vector<std::pair<std::string, Json>> cases = {
        {"NULL", Json::array()},
        {"''", Json::array()},
        {"'kein json'", Json::array()},
        {R"('{"a":1}')", Json::array()},
        {R"('["#111111",2]')", Json::array()},
        {R"('"#111111"')", Json::array()},
        {R"('[ "#111111" , "#222222" ]')", Json::array({"#111111", "#222222"})},
    };
    for (const auto& [literal, expected] : cases) {
        SCOPED_TRACE(literal);
        const std::int64_t id = insert_raw(literal);
        const Json listed = list();
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0]["id"], id);
        EXPECT_EQ(listed[0]["colors"], expected);
        // Empties the table so that the next case again finds exactly one row.
        exec("DELETE FROM spools");
    }
}

TEST_F(SpoolsTest, ListIsOrderedByManufacturerThenNameInByteOrder) {
    // Saved out of order, so a list in storage order would fail.
    for (const auto& [manufacturer, name] : std::vector<std::pair<std::string, std::string>>{
             {"bambu", "A"}, {"alpha", "A"}, {"Zeta", "b"}, {"Bambu Lab", "b"}, {"Zeta", "B"}, {"Bambu Lab", "A"}}) {
        save(named(manufacturer, name));
    }
    std::vector<std::string> order;
    for (const Json& spool : list()) {
        order.push_back(spool["manufacturer"].get<std::string>() + "/" + spool["name_en"].get<std::string>());
    }
    // Capital letters have lower byte values than small ones: Z is 0x5A and a is 0x61, so Zeta
    // comes before alpha, and label B before b. An order that ignored case would start with alpha.
    const std::vector<std::string> expected = {"Bambu Lab/A", "Bambu Lab/b", "Zeta/B", "Zeta/b", "alpha/A", "bambu/A"};
    EXPECT_EQ(order, expected);
}

TEST_F(SpoolsTest, DeletingTheSameIdTwiceFailsTheSecondTime) {
    const Json gone = save(sample_spool());
    const Json kept = save(named("Prusa", "Galaxy Black"));

    auto first = call(app, "delete_spool", {{"id", gone["id"]}});
    ASSERT_TRUE(first) << first.error();
    // A successful deletion answers null, with no record of what was removed.
    EXPECT_TRUE(first->is_null());

    const auto before = spools_rows(app);
    // Deleting is not silently repeatable: an id that is already gone is an error, and the
    // remaining spool stays as it was.
    auto second = call(app, "delete_spool", {{"id", gone["id"]}});
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), "Spool ID nicht gefunden");
    EXPECT_EQ(spools_rows(app), before);
    EXPECT_EQ(list(), Json::array({kept}));
}

TEST_F(SpoolsTest, AStoredValueOutsideItsFieldFailsTheWholeList) {
    save(sample_spool());
    // Each assignment stores a value its field cannot hold: a negative count, 2^32, which is one
    // more than 32 unsigned bits hold, a fraction, a text for a number, a blob for a text, and a
    // negative id.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"in_stock_spools = -1", "in_stock_spools"},
        {"in_stock_refills = 4294967296", "in_stock_refills"},
        {"in_stock_spools = 1.5", "in_stock_spools"},
        {"diameter = 'dick'", "diameter"},
        {"name_de = X'00FF'", "name_de"},
        {"id = -5", "id"},
    };
    for (const auto& [assignment, column] : cases) {
        SCOPED_TRACE(assignment);
        const std::int64_t id = insert_raw();
        exec("UPDATE spools SET " + assignment + " WHERE id = " + std::to_string(id));
        auto listed = call(app, "get_spools");
        ASSERT_FALSE(listed) << listed->dump();
        // The error must name the column in backquotes, so that the faulty value can be found.
        EXPECT_NE(listed.error().find("`" + column + "`"), std::string::npos) << listed.error();
        // Deletes by maker and not by id, since the last case has changed the id of its row to -5.
        exec("DELETE FROM spools WHERE manufacturer = 'Raw'");
    }
    // With the bad rows gone, the list works again and still holds the spool saved at the start.
    EXPECT_EQ(list().size(), 1u);
}

TEST_F(SpoolsTest, NumbersThatAreNotFiniteAreListedAsNull) {
    const std::int64_t id = insert_raw();
    // 9e999 is beyond the range of a double, so SQLite stores infinity. JSON has no number for it,
    // and the list gives null instead of failing as it does for the values in the test above.
    exec("UPDATE spools SET diameter = 9e999, price = -9e999 WHERE id = " + std::to_string(id));
    const Json listed = list();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_TRUE(listed[0]["diameter"].is_null());
    EXPECT_TRUE(listed[0]["price"].is_null());
    EXPECT_EQ(listed[0]["weight_total"], 1000.0);
}

TEST_F(SpoolsTest, DatabaseAndFolderErrorsArePassedOnUnchanged) {
    // A save with an id takes the update path, one without takes the insert path. Both must report
    // the same database error.
    const Json with_id = [] {
        Json spool = sample_spool();
        spool["id"] = 1;
        return spool;
    }();
    const std::vector<std::pair<std::string, Json>> calls = {
        {"get_spools", Json::object()},
        {"save_spool", {{"spool", sample_spool()}}},
        {"save_spool", {{"spool", with_id}}},
        {"delete_spool", {{"id", 1}}},
    };

    // The schema was set up in SetUp, so the commands meet a database that opens but lacks their
    // table.
    exec("DROP TABLE spools");
    for (const auto& [command, args] : calls) {
        SCOPED_TRACE(command + " " + args.dump());
        auto answer = call(app, command, args);
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error(), "no such table: spools");
    }

    // The table is still missing here, so getting the folder message shows that the folder is
    // looked up before the table is used.
    app.local_error = "kein Ordner";
    for (const auto& [command, args] : calls) {
        SCOPED_TRACE(command + " " + args.dump());
        auto answer = call(app, command, args);
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error(), "Konnte LocalAppData Verzeichnis nicht finden: kein Ordner");
    }
}

TEST_F(SpoolsTest, GreetNamesTheCallerOnOneLine) {
    auto greeting = call(app, "greet", {{"name", "Anna"}});
    ASSERT_TRUE(greeting) << greeting.error();
    const std::string text = greeting->get<std::string>();
    EXPECT_TRUE(text.starts_with("Hey, Anna! ")) << text;
    // Some text has to follow the greeting, but its wording is left open.
    EXPECT_GT(text.size(), std::string("Hey, Anna! ").size());
    EXPECT_EQ(text.find('\n'), std::string::npos);
}

// One spool by id, as the list has it: what a long inventory's page reads
// instead of the list (a scanned label, the editor after a weigh-in).
TEST_F(SpoolsTest, GetSpoolAnswersTheListedRecordOrNotFound) {
    save_ok(app, sample_spool());
    const Json second = save_ok(app, sample_spool_stocked(2, 1));
    auto answer = call(app, "get_spool", {{"id", second["id"]}});
    ASSERT_TRUE(answer) << answer.error();
    // Compared with the entry from get_spools, so the two commands must describe a spool alike.
    EXPECT_EQ(*answer, list()[1]);
    // Zero has no special meaning here, unlike in a save. 3 is one past the two stored spools, and
    // 2^63 is one more than the largest signed 64-bit integer. All three must end in the same
    // error.
    for (const std::uint64_t id : {std::uint64_t{0}, std::uint64_t{3}, std::uint64_t{1} << 63}) {
        SCOPED_TRACE(id);
        auto missing = call(app, "get_spool", {{"id", id}});
        ASSERT_FALSE(missing);
        EXPECT_EQ(missing.error(), "Spool ID nicht gefunden");
    }
}

}  // namespace
}  // namespace trolvin::testing
