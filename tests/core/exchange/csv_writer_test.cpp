/*
 * Checks the bytes CsvWriter produces and that CsvReader turns them back into the same values.
 * Text cells pass two steps: a guarding apostrophe in front of texts that look like formulas, then
 * quotes where the cell holds a separator, quote or line break. Numbers and missing values skip
 * the guard. Cells are written one by one in column order, and end_row closes the row and throws
 * if their number does not match the header. The last test chains writer, reader and number
 * parsers and compares the two exports byte for byte.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/csv_test_support.h"
#include "core/exchange/csv_numbers.h"
#include "core/exchange/csv_writer.h"

namespace {

using trolvin::kCsvGerman;
using trolvin::kCsvRfc4180;
using trolvin::testing::kBom;
using trolvin::testing::read_csv_text;
using trolvin::testing::ReadCsvRow;
using trolvin::testing::write_csv_text;

// Quoting depends on the dialect's own separator: "a;b" stays bare in csv and is quoted in csv-de.
// The guard goes inside the quotes, so "\r=cmd" becomes an apostrophe, the CR and "=cmd", all in
// quotes. Reading drops exactly one apostrophe: "'=1" is written as "''=1" and comes back as
// "'=1".
TEST(CsvWriter, QuotesAndGuardsTextCellsPerDialectAndTheReaderGivesThemBack) {
    struct Case {
        std::string text;
        std::string rfc;     // the cell as written in csv
        std::string german;  // and in csv-de
    };
    const Case cases[] = {
        {"plain", "plain", "plain"},
        {"Grün, matt", "\"Grün, matt\"", "Grün, matt"},
        {"a;b", "a;b", "\"a;b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\"", "\"\"\"\""},
        {"two\nlines", "\"two\nlines\"", "\"two\nlines\""},
        {"two\r\nlines", "\"two\r\nlines\"", "\"two\r\nlines\""},
        {"lone\rcr", "\"lone\rcr\"", "\"lone\rcr\""},
        {" padded ", " padded ", " padded "},
        {"", "", ""},
        // formula-looking texts get the apostrophe; only the first character counts
        {"=1+2", "'=1+2", "'=1+2"},
        {"+49 170 1234", "'+49 170 1234", "'+49 170 1234"},
        {"-12", "'-12", "'-12"},
        {"@SUM(A1)", "'@SUM(A1)", "'@SUM(A1)"},
        {"\t=cmd", "'\t=cmd", "'\t=cmd"},
        {"\r=cmd", "\"'\r=cmd\"", "\"'\r=cmd\""},
        {"=HYPERLINK(\"x\";\"y\")", "\"'=HYPERLINK(\"\"x\"\";\"\"y\"\")\"", "\"'=HYPERLINK(\"\"x\"\";\"\"y\"\")\""},
        {"a=b", "a=b", "a=b"},
        // a text that starts with the guard itself is guarded too, so reading can drop exactly one
        {"'", "''", "''"},
        {"'=1", "''=1", "''=1"},
        {"''x", "'''x", "'''x"},
        {"it's", "it's", "it's"},
        // a text starting with U+FEFF is no byte-order mark
        {"\uFEFFx", "\"\uFEFFx\"", "\"\uFEFFx\""},
    };
    for (const Case& c : cases) {
        for (const auto& [dialect, cell] : {std::pair{kCsvRfc4180, c.rfc}, std::pair{kCsvGerman, c.german}}) {
            SCOPED_TRACE(std::string(dialect.name) + " text: " + c.text);
            const std::string sep(1, dialect.separator);
            // The second column keeps the row from being blank when the tested text is empty. That
            // is why an empty text is expected without quotes here, but with quotes where it is
            // the only cell.
            const std::string written = write_csv_text(dialect, {"text", "next"}, {{c.text, "z"}});
            const std::string bom = dialect.byte_order_mark ? kBom : "";
            EXPECT_EQ(written, bom + "text" + sep + "next\r\n" + cell + sep + "z\r\n");

            const auto read = read_csv_text(written, dialect);
            EXPECT_EQ(read.errors, std::vector<std::string>{});
            EXPECT_EQ(read.rows, (std::vector<ReadCsvRow>{{2, {c.text, "z"}}}));
        }
    }
}

// NaN, no_value and an empty optional all leave an empty cell, which gives the run of separators
// between -42 and 7. The number -1.5 keeps its bare minus sign, while the text "-x" gets the
// apostrophe.
TEST(CsvWriter, WritesNumbersAndMissingValuesUnguarded) {
    const std::array<std::string_view, 8> columns = {"a", "b", "c", "d", "e", "f", "g", "h"};
    for (const auto& [dialect, row] : {std::pair{kCsvRfc4180, "-1.5,-42,,,,7,,'-x\r\n"},
                                       std::pair{kCsvGerman, "-1,5;-42;;;;7;;'-x\r\n"}}) {
        std::ostringstream out;
        trolvin::CsvWriter writer(out, dialect, columns);
        writer.number(-1.5);
        writer.whole(-42);
        writer.number(std::numeric_limits<double>::quiet_NaN());
        writer.no_value();
        writer.optional_number(std::nullopt);
        writer.optional_whole(7);
        writer.optional_text(std::nullopt);
        writer.optional_text("-x");
        writer.end_row();
        const std::string header = dialect.byte_order_mark ? kBom + "a;b;c;d;e;f;g;h\r\n" : "a,b,c,d,e,f,g,h\r\n";
        EXPECT_EQ(out.str(), header + row) << dialect.name;
    }
}

TEST(CsvWriter, RowWhoseOnlyCellIsEmptyIsNoBlankLine) {
    const std::string written = write_csv_text(kCsvRfc4180, {"note"}, {{""}, {"a"}, {""}});
    EXPECT_EQ(written, "note\r\n\"\"\r\na\r\n\"\"\r\n");
    const auto read = read_csv_text(written, kCsvRfc4180);
    EXPECT_EQ(read.rows, (std::vector<ReadCsvRow>{{2, {""}}, {3, {"a"}}, {4, {""}}}));
}

// In csv, which writes no byte-order mark, a bare U+FEFF would be the first bytes of the file and
// be taken for one. In csv-de the name follows a real mark, and only that mark may be removed.
TEST(CsvWriter, FirstNameStartingWithU_FEFFIsNotTakenForAByteOrderMark) {
    for (const trolvin::CsvDialect& dialect : {kCsvRfc4180, kCsvGerman}) {
        const std::string written = write_csv_text(dialect, {"\uFEFFid"}, {{"1"}});
        const auto read = read_csv_text(written, dialect);
        EXPECT_EQ(read.header, std::vector<std::string>{"\uFEFFid"}) << dialect.name;
        EXPECT_EQ(read.rows, (std::vector<ReadCsvRow>{{2, {"1"}}})) << dialect.name;
    }
}

TEST(CsvWriter, RefusesARowWithTheWrongNumberOfCells) {
    std::ostringstream out;
    const std::array<std::string_view, 2> columns = {"a", "b"};
    trolvin::CsvWriter writer(out, kCsvRfc4180, columns);
    writer.text("only one");
    EXPECT_THROW(writer.end_row(), std::logic_error);
    // The refused row is not dropped and begun anew: a fresh row of these two cells would be
    // accepted, yet end_row must throw again.
    writer.text("two");
    writer.text("three");
    EXPECT_THROW(writer.end_row(), std::logic_error);
}

// Export, import, export: a typed table written, read back through the number
// parsers and written again gives the same bytes.
TEST(CsvWriter, RoundTripOfATypedTableIsByteForByte) {
    struct Record {
        std::optional<std::string> name;
        std::optional<double> weight;
        std::optional<std::int64_t> count;
        std::optional<std::string> note;
    };
    const std::vector<Record> records = {
        {"PLA Basic, schwarz", 1000, 3, "=not a formula"},
        {"-minus", -0.5, -2, "'quoted\r\nwith \"lines\""},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"Grün; matt", 0.1 + 0.2, 0, "@home\n\ttab"},
        {"", 1e20, std::numeric_limits<std::int64_t>::min(), "+"},
        {"\u00e9\u20ac\U0001F600", 1.5e-7, 9, ""},
    };
    const std::array<std::string_view, 4> columns = {"name", "weight", "count", "note"};
    // Used for both the first and the second export, so any difference in the bytes comes from the
    // values that were read back.
    auto write = [&](const trolvin::CsvDialect& dialect, const std::vector<Record>& rows) {
        std::ostringstream out;
        trolvin::CsvWriter writer(out, dialect, columns);
        for (const Record& r : rows) {
            writer.optional_text(r.name);
            writer.optional_number(r.weight);
            writer.optional_whole(r.count);
            writer.optional_text(r.note);
            writer.end_row();
        }
        return out.str();
    };
    // An empty text and a missing one are written alike, as an empty cell, so the last record's
    // empty note comes back as no value. That is why the test compares bytes and not the records
    // themselves.
    auto optional_cell = [](const std::string& cell) {
        return cell.empty() ? std::nullopt : std::optional<std::string>(cell);
    };
    for (const trolvin::CsvDialect& dialect : {kCsvRfc4180, kCsvGerman}) {
        SCOPED_TRACE(dialect.name);
        const std::string first = write(dialect, records);
        std::istringstream in(first);
        // The dialect is left to detection, so the exported header line alone must be enough to
        // recognise it.
        auto reader = trolvin::CsvReader::from_stream(in, std::nullopt);
        ASSERT_TRUE(reader.has_value()) << reader.error().message();
        EXPECT_EQ(reader->dialect(), dialect);
        std::vector<Record> read_back;
        trolvin::CsvRow row;
        while (true) {
            auto next = reader->next(row);
            ASSERT_TRUE(next.has_value()) << next.error().message();
            if (!*next) break;
            Record r{optional_cell(row.fields[0]), std::nullopt, std::nullopt, optional_cell(row.fields[3])};
            // Empty cells are tested first because both number parsers refuse empty text; the
            // third record consists of nothing else.
            if (!row.fields[1].empty()) r.weight = trolvin::parse_csv_number(dialect, row.fields[1]).value();
            if (!row.fields[2].empty()) r.count = trolvin::parse_csv_whole(row.fields[2]).value();
            read_back.push_back(r);
        }
        ASSERT_EQ(read_back.size(), records.size());
        EXPECT_EQ(read_back[1].note, records[1].note);
        EXPECT_EQ(read_back[3].weight, records[3].weight);
        EXPECT_EQ(write(dialect, read_back), first);
    }
}

}  // namespace
