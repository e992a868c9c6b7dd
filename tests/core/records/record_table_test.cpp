/*
 * Checks the shared record mechanism on a Probe record: SQL generated from a field list, binding
 * and reading SQLite rows, and decoding and writing JSON. The field list ties a member to its JSON
 * name, its column and its rule, and its order decides the column order, the parameter numbers and
 * which of several faults is reported. The fixture tests run the generated statements on a real
 * database file, while the statement and JSON tests need the field list alone. The last test
 * covers the text form in which a list of colours is stored.
 */
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/json_fields.h"
#include "core/json/json_strict.h"
#include "core/records/colors_text.h"
#include "core/records/record_fields.h"
#include "core/records/record_table.h"
#include "core/storage/sqlite_helpers.h"
#include "testing/test_support.h"

// The mechanism every stored record uses, on a record of its own, so that a
// table added later can rely on it beyond what the spool tests exercise.
namespace trolvin::testing {
namespace {

// The tests fill this aggregate by position as id, label, weight, count, colors. Moving a member
// means changing those initializers too.
struct Probe {
    std::optional<std::uint64_t> id;
    std::string label;
    std::optional<double> weight;
    std::uint32_t count = 0;
    std::vector<std::string> colors;

    bool operator==(const Probe&) const = default;
};

// `label` is the JSON name and `name` the column, so a JSON fault speaks of `label` and a stored
// value that does not fit speaks of `name`.
constexpr auto kProbeFields = record_fields<Probe>("struct Probe", row_id(&Probe::id, "id"),
                                                   field(&Probe::label, "label", required_string).stored_as("name"),
                                                   field(&Probe::weight, "weight", optional_f64),
                                                   field(&Probe::count, "count", required_u32),
                                                   field(&Probe::colors, "colors", string_array_or_empty));
// `changed` is a column but not a field: the update statement sets it, while select and insert
// leave it out.
constexpr auto kProbeTable = table("probes", kProbeFields, {.order_by = "name", .stamped_on_update = "changed"});

// Chooses fields at compile time by column name, not by JSON name. Unlike the plain insert, an
// insert with this filter also writes the id, since the filter lets it through.
struct WithoutWeight {
    static constexpr bool includes(const auto& field) { return field.column != "weight"; }
};

// Parameters are numbered over the fields a statement really writes, so leaving one out makes no
// gap. In the plain insert count is ?3 after name and weight; in the filtered one it is ?3 again,
// after id and name. The update binds the id last, as ?5, although it is the first field.
TEST(RecordTable, StatementsNameTheColumnsInFieldOrderWithNumberedParameters) {
    EXPECT_EQ(SelectRows<kProbeTable>::sql.view(), "SELECT id, name, weight, count, colors FROM probes ORDER BY name");
    EXPECT_EQ(InsertRow<kProbeTable>::sql.view(),
              "INSERT INTO probes (name, weight, count, colors) VALUES (?1, ?2, ?3, ?4)");
    // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
    // between the template arguments.
    EXPECT_EQ((InsertRow<kProbeTable, WithoutWeight>::sql.view()),
              "INSERT INTO probes (id, name, count, colors) VALUES (?1, ?2, ?3, ?4)");
    EXPECT_EQ(UpdateRow<kProbeTable>::sql.view(),
              "UPDATE probes SET name=?1, weight=?2, count=?3, colors=?4, changed=CURRENT_TIMESTAMP WHERE id=?5");
    EXPECT_EQ(DeleteRow<kProbeTable>::sql.view(), "DELETE FROM probes WHERE id = ?1");
    EXPECT_EQ(CountRows<kProbeTable>::sql.view(), "SELECT count(*) FROM probes");
}

class RecordTableRows : public ::testing::Test {
protected:
    void SetUp() override {
        db.exec("CREATE TABLE probes (id INTEGER PRIMARY KEY, name TEXT NOT NULL, weight REAL, count INTEGER NOT NULL, "
                "colors TEXT, changed TEXT)");
    }

    // Fills one Probe again and again and stores a copy per row. Declaring `row` inside the loop
    // would hide a read that leaves a member untouched.
    std::vector<Probe> list() {
        auto query = prepare_raw(db, SelectRows<kProbeTable>::sql.c_str());
        EXPECT_TRUE(query) << query.error();
        std::vector<Probe> rows;
        Probe row;
        while (sqlite3_step(query->get()) == SQLITE_ROW) {
            auto read = SelectRows<kProbeTable>::read(query->get(), row);
            EXPECT_TRUE(read) << read.error();
            rows.push_back(row);
        }
        return rows;
    }

    // Must stay declared before `db`: the database path is built from it, and since members are
    // destroyed in reverse order the database closes before its folder goes.
    TempDir dir;
    SQLite::Database db{(dir.path() / "probe.db").string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE};
};

TEST_F(RecordTableRows, InsertedUpdatedAndReadBackThroughOneReusedRecord) {
    // 4294967295 is the largest u32, so a detour through a signed 32-bit integer would show up as
    // a changed value.
    const Probe first{std::nullopt, "b", 2.5, 4294967295u, {"#FF0000", "#00FF00"}};
    const Probe second{std::nullopt, "a", std::nullopt, 0, {}};
    for (const Probe& probe : {first, second}) {
        SQLite::Statement insert(db, InsertRow<kProbeTable>::sql.c_str());
        InsertRow<kProbeTable>::bind(insert, probe);
        insert.exec();
    }
    // The reused record must not keep the optional value or the colours of the row before.
    EXPECT_EQ(list(), (std::vector<Probe>{{2, "a", std::nullopt, 0, {}}, {1, "b", 2.5, 4294967295u, {"#FF0000", "#00FF00"}}}));

    // Id 1 picks the row first stored as "b". Its new name "c" still sorts after "a", so the
    // changed row is the last one in list().
    Probe changed{1, "c", 1.0, 7, {"#0000FF"}};
    SQLite::Statement update(db, UpdateRow<kProbeTable>::sql.c_str());
    UpdateRow<kProbeTable>::bind(update, changed);
    EXPECT_EQ(update.exec(), 1);
    EXPECT_EQ(list().back(), changed);
    // Inserting leaves `changed` NULL, so the count of 1 stands for the single updated row.
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM probes WHERE changed IS NOT NULL").getInt(), 1);
    // No colours are stored as empty text, not NULL.
    EXPECT_EQ(db.execAndGet("SELECT typeof(colors) || ':' || colors FROM probes WHERE id = 2").getString(), "text:");
}

TEST_F(RecordTableRows, ARowIdOutsideSqliteRangeIsNeverBoundWrapped) {
    using InsertWithId = InsertRow<kProbeTable, WithoutWeight>;
    SQLite::Statement insert(db, InsertWithId::sql.c_str());
    // 2^63 is one more than the largest integer SQLite can store. A plain cast would wrap it to
    // -2^63 and address another row, so bind has to throw before the statement runs. The filtered
    // insert is used because the plain one binds no id.
    const Probe probe{std::uint64_t{1} << 63, "x", std::nullopt, 1, {}};
    EXPECT_THROW(InsertWithId::bind(insert, probe), std::out_of_range);
}

TEST_F(RecordTableRows, AStoredValueThatDoesNotFitNamesItsColumn) {
    struct Case {
        const char* values;
        const char* error;
    };
    // Column numbers in the messages start at 0 with the id, which puts `name` at 1. 4294967296 is
    // one past the largest u32.
    for (const Case& c : {
             Case{"1, NULL, 1.0, 1, NULL", "invalid column type NULL at column 1 (`name`), expected TEXT"},
             Case{"1, 'x', 'heavy', 1, NULL", "invalid column type TEXT at column 2 (`weight`), expected REAL or NULL"},
             Case{"1, 'x', NULL, 4294967296, NULL", "integer 4294967296 out of range at column 3 (`count`), expected u32"},
             // The first fault is the one answered.
             Case{"1, 2, NULL, -1, NULL", "invalid column type INTEGER at column 1 (`name`), expected TEXT"},
         }) {
        db.exec("DROP TABLE probes");
        // The columns have no declared type here, so SQLite converts nothing and the integer 2
        // stays an integer in `name`. The fixture's table would turn it into text and would refuse
        // the NULL name at the insert.
        db.exec("CREATE TABLE probes (id INTEGER PRIMARY KEY, name, weight, count, colors, changed)");
        db.exec(std::string("INSERT INTO probes (id, name, weight, count, colors) VALUES (") + c.values + ")");
        auto query = prepare_raw(db, SelectRows<kProbeTable>::sql.c_str());
        ASSERT_TRUE(query);
        ASSERT_EQ(sqlite3_step(query->get()), SQLITE_ROW);
        Probe row;
        auto read = SelectRows<kProbeTable>::read(query->get(), row);
        ASSERT_FALSE(read) << c.values;
        EXPECT_EQ(read.error(), c.error);
    }
}

TEST(RecordFields, DecodingStopsAtTheFirstFaultInFieldOrder) {
    struct Case {
        Json value;
        std::string error;
    };
    // The second case has both a missing label and a count of the wrong type; label is reported
    // because it comes earlier in the field list. In the third, weight likewise hides the fault in
    // count.
    for (const Case& c : {
             Case{Json::array(), "invalid type: sequence, expected struct Probe"},
             Case{Json{{"count", "1"}}, "missing field `label`"},
             Case{Json{{"label", "x"}, {"weight", "1"}, {"count", -1}}, "invalid type: string \"1\", expected f64 at field `weight`"},
             Case{Json{{"label", "x"}, {"count", -1}}, "invalid value: integer `-1`, expected u32 at field `count`"},
         }) {
        auto decoded = decode_record<kProbeFields>(c.value);
        ASSERT_FALSE(decoded) << c.value.dump();
        EXPECT_EQ(decoded.error(), c.error);
    }
    // An absent id and weight decode to nullopt, whereas label and count have to be there.
    auto decoded = decode_record<kProbeFields>(Json{{"label", "x"}, {"count", 3}, {"colors", {"#000000"}}});
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(*decoded, (Probe{std::nullopt, "x", std::nullopt, 3, {"#000000"}}));
}

TEST(RecordFields, BothAnswerFormsWriteTheSameBytesInFieldOrder) {
    // The first probe brings a non-ASCII letter, quotes to be escaped and a fraction; the default
    // one brings empty optionals and an empty list.
    for (const Probe& probe : {Probe{5, "ä \"q\"", 0.1, 3, {"#FFFFFF"}}, Probe{}}) {
        JsonTextWriter out;
        write_record<kProbeFields>(out, probe);
        const std::string text = out.take();
        EXPECT_EQ(text, dump_json(record_answer<kProbeFields>(probe)));
        // Sorting the keys by name would put `colors` first, so a text beginning with `id` shows
        // that the field order is kept.
        EXPECT_TRUE(text.starts_with(R"({"id":)")) << text;
        EXPECT_NE(text.find(R"("label":)"), std::string::npos) << text;
    }
}

TEST(ColorsText, InvalidBytesAreReplacedAndTheOtherColoursKept) {
    // The byte 0xff cannot occur in UTF-8. It becomes the replacement character U+FFFD, the bytes
    // EF BF BD, while the rest of that entry and the other colour survive.
    const std::string stored = colors_to_text({"#FF0000", "Rot\xff"});
    EXPECT_EQ(stored, "[\"#FF0000\",\"Rot\xEF\xBF\xBD\"]");
    EXPECT_EQ(colors_from_text(stored), (std::vector<std::string>{"#FF0000", "Rot\xEF\xBF\xBD"}));
    EXPECT_EQ(colors_to_text({}), "");
    // One entry that is not a string empties the whole list; the valid colour before it is not
    // kept.
    EXPECT_TRUE(colors_from_text("[\"#FF0000\", 1]").empty());
}

}  // namespace
}  // namespace trolvin::testing
