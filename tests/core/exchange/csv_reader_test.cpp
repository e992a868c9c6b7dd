/*
 * Feeds CSV text through the reader and compares dialect, header, rows and error messages with
 * exact expectations. Most tests go through read_csv_text, which gathers a whole run into one
 * comparable outcome; a few drive CsvReader directly, where opening yields a reader or an error
 * and next(row) yields true for a row, false at the end, or a fault. Faults come in two kinds: one
 * refuses a single row and reading goes on, the other is fatal and ends it. The case tables are
 * shared, because the chunk test replays them with tiny chunks and expects identical outcomes.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "testing/csv_test_support.h"
#include "core/exchange/csv_reader.h"
#include "core/exchange/csv_writer.h"
#include "testing/test_support.h"

namespace {

using trolvin::CsvReadLimits;
using trolvin::kCsvGerman;
using trolvin::kCsvRfc4180;
using trolvin::testing::CsvReadOutcome;
using trolvin::testing::kBom;
using trolvin::testing::read_csv_text;
using trolvin::testing::ReadCsvRow;

struct LayoutCase {
    std::string input;
    std::size_t first_line;
    std::size_t second_line;
};

// The same table with every line end, with and without byte-order mark, with
// blank lines and without a final line end.
const std::vector<LayoutCase> kLayoutCases = {
    {"name,weight\na,1\nb,2\n", 2, 3},
    {"name,weight\r\na,1\r\nb,2\r\n", 2, 3},
    {"name,weight\r\na,1\nb,2", 2, 3},
    {kBom + "name,weight\r\na,1\r\nb,2\r\n", 2, 3},
    {kBom + "name,weight\na,1\nb,2", 2, 3},
    {"\n\r\nname,weight\n\na,1\r\n\r\n\nb,2\n\n\n", 5, 8},
};

// Each input is read twice, once with the dialect given and once detected, and both must give the
// same outcome. A byte-order mark must not end up in the first column name, nor a carriage return
// in the last field of a row.
TEST(CsvReader, ReadsEveryLineEndWithOrWithoutByteOrderMark) {
    for (const LayoutCase& c : kLayoutCases) {
        SCOPED_TRACE(c.input);
        const CsvReadOutcome expected{
            "csv", {"name", "weight"}, {{c.first_line, {"a", "1"}}, {c.second_line, {"b", "2"}}}, {}};
        EXPECT_EQ(read_csv_text(c.input, kCsvRfc4180), expected);
        EXPECT_EQ(read_csv_text(c.input, std::nullopt), expected);
    }
    for (const std::string& german : {kBom + "name;weight\r\na;1,5\r\n", std::string("name;weight\na;1,5\n")}) {
        const CsvReadOutcome expected{"csv-de", {"name", "weight"}, {{2, {"a", "1,5"}}}, {}};
        EXPECT_EQ(read_csv_text(german, kCsvGerman), expected);
        EXPECT_EQ(read_csv_text(german, std::nullopt), expected);
    }
}

struct DetectionCase {
    std::string input;
    std::string dialect;
};

// Detection counts the unquoted commas and semicolons of the header. "a;b,c;d" has two semicolons
// to one comma and is csv-de; "a;b,c" is a tie, so the byte-order mark decides, and without one
// the result is csv. The data row has as many fields as the header has in the expected dialect, so
// each case must read without an error.
const std::vector<DetectionCase> kDetectionCases = {
    {"a,b\n1,2\n", "csv"},
    {"a;b\n1;2\n", "csv-de"},
    {kBom + "a;b\n1;2\n", "csv-de"},
    {kBom + "a\n1\n", "csv-de"},                // one column: the byte-order mark decides
    {"a\n1;2\n", "csv"},                        // only the header line counts
    {"\"x,y\";b\n1;2\n", "csv-de"},             // separators inside quotes do not count
    {"\"x;y\",b\n1,2\n", "csv"},
    {"\"multi\nline;\",b\n1,2\n", "csv"},
    {"\n\na;b\n1;2\n", "csv-de"},               // blank lines before the header
    {kBom + "a,b\n1,2\n", "csv"},               // a comma file saved with a byte-order mark
    {"a;b,c;d\n1;2;3\n", "csv-de"},             // the more frequent separator wins
    {"a,b;c,d\n1,2,3\n", "csv"},
    {kBom + "a;b,c\n1;2\n", "csv-de"},          // a tie goes by the byte-order mark
    {"a;b,c\n1,2\n", "csv"},
};

TEST(CsvReader, DetectsTheDialectFromTheHeaderLine) {
    for (const DetectionCase& c : kDetectionCases) {
        const CsvReadOutcome read = read_csv_text(c.input, std::nullopt);
        EXPECT_EQ(read.dialect, c.dialect) << c.input;
        EXPECT_EQ(read.errors, std::vector<std::string>{}) << c.input;
        EXPECT_EQ(read.rows.size(), 1u) << c.input;
    }
}

const std::string kMultiLineInput =
    "id,note\r\n"
    "1,\"first\n"
    "second\n"
    "third\"\r\n"
    "\r\n"
    "2,\"a \"\"quoted\"\" word\"\r\n"
    "3,\"crlf\r\ninside\"\r\n"
    "4,x\n"
    "5,\"\"\n";

TEST(CsvReader, QuotedFieldsSpanLinesAndRowsKeepTheLineTheyStartOn) {
    const CsvReadOutcome read = read_csv_text(kMultiLineInput, std::nullopt);
    const std::vector<ReadCsvRow> expected = {
        {2, {"1", "first\nsecond\nthird"}}, {6, {"2", "a \"quoted\" word"}}, {7, {"3", "crlf\r\ninside"}},
        {9, {"4", "x"}},                    {10, {"5", ""}},
    };
    EXPECT_EQ(read.errors, std::vector<std::string>{});
    EXPECT_EQ(read.rows, expected);
}

struct FaultCase {
    std::string input;
    std::vector<ReadCsvRow> rows;  // the rows still read
    std::vector<std::string> errors;
};

// This text and the next must stay above kFaultCases: namespace-scope objects are initialised in
// order of definition, and the table builds its messages from them.
const std::string kStrayQuote =
    "Anführungszeichen mitten im Feld; ein Feld mit Anführungszeichen muss ganz in Anführungszeichen stehen, darin "
    "verdoppelt";
const std::string kBadUtf8 = "die Datei muss in UTF-8 gespeichert sein";

const std::vector<FaultCase> kFaultCases = {
    // faults of one row: the row is refused, reading goes on at the next
    {"a,b\n1,x\"y\n2,ok\n", {{3, {"2", "ok"}}}, {"Zeile 2, Spalte „b“: " + kStrayQuote}},
    {"a,b\n\"x\"y,1\n2,ok\n",
     {{3, {"2", "ok"}}},
     {"Zeile 2, Spalte „a“: nach dem schließenden Anführungszeichen folgt weder Trennzeichen noch Zeilenende"}},
    {"a,b\n1,2\r3,4\n5,6\n",
     {{3, {"5", "6"}}},
     {"Zeile 2, Spalte „b“: Wagenrücklauf (CR) ohne Zeilenvorschub (LF)"}},
    {"a,b\n1,2\r", {}, {"Zeile 2, Spalte „b“: Wagenrücklauf (CR) ohne Zeilenvorschub (LF)"}},
    {"a,b\n1\n1,2,3\n4,5\n",
     {{4, {"4", "5"}}},
     {"Zeile 2: 1 Feld statt 2 wie in der Kopfzeile", "Zeile 3: 3 Felder statt 2 wie in der Kopfzeile"}},
    {"a,b\n1,2,x\"y\n", {}, {"Zeile 2, Spalte 3: " + kStrayQuote}},
    // invalid UTF-8, named by the physical line of the bad byte
    {"a,b\n1,\"ok\nbad \xC3(\"\n2,ok\n", {{4, {"2", "ok"}}}, {"Zeile 3, Spalte „b“: ungültiges UTF-8 (Byte 0xC3); " + kBadUtf8}},
    {"a,b\n\xC0\xAF,1\n", {}, {"Zeile 2, Spalte „a“: ungültiges UTF-8 (Byte 0xC0); " + kBadUtf8}},       // overlong
    {"a,b\n\xED\xA0\x80,1\n", {}, {"Zeile 2, Spalte „a“: ungültiges UTF-8 (Byte 0xED); " + kBadUtf8}},   // surrogate
    {"a,b\n1,Gr\xFCn\n", {}, {"Zeile 2, Spalte „b“: ungültiges UTF-8 (Byte 0xFC); " + kBadUtf8}},        // Latin-1
    {"a,b\n1,\xE2\x82", {}, {"Zeile 2, Spalte „b“: ungültiges UTF-8 (Byte 0xE2); " + kBadUtf8}},         // cut short
    // faults that end the reading
    {"a,b\n1,2\n3,\"open\nmore\n",
     {{2, {"1", "2"}}},
     {"Zeile 3, Spalte „b“: Anführungszeichen wird bis zum Dateiende nicht geschlossen"}},
    // faults of the header: nothing is read
    {"", {}, {"Die Datei ist leer; in der ersten Zeile werden die Spaltennamen erwartet."}},
    {kBom + "\r\n\n", {}, {"Die Datei ist leer; in der ersten Zeile werden die Spaltennamen erwartet."}},
    {"a,b,a,c,b,a\n1,2,3,4,5,6\n", {}, {"Zeile 1: Spaltennamen doppelt: „a“, „b“"}},
    {"'=x,=x\n1,2\n", {}, {"Zeile 1: Spaltennamen doppelt: „=x“"}},
    {"a,,c\n1,2,3\n", {}, {"Zeile 1, Spalte 2: Spaltenname fehlt"}},
    {"a,b\xFF\n1,2\n", {}, {"Zeile 1, Spalte 2: ungültiges UTF-8 (Byte 0xFF); " + kBadUtf8}},
    {"a,\"b\n", {}, {"Zeile 1, Spalte 2: Anführungszeichen wird bis zum Dateiende nicht geschlossen"}},
    {"\xFF\xFE" "a\0,\0b\0", {}, {"Die Datei ist in UTF-16 gespeichert; erwartet wird UTF-8."}},
};

TEST(CsvReader, NamesLineColumnAndReasonOfEveryFault) {
    for (const FaultCase& c : kFaultCases) {
        const CsvReadOutcome read = read_csv_text(c.input, std::nullopt);
        EXPECT_EQ(read.rows, c.rows) << c.input;
        EXPECT_EQ(read.errors, c.errors) << c.input;
    }
}

// A caller that ignores the first fatal fault must not get an end of file or a row from the next
// call. The line is the one the record starts on, not the end of the file where the missing quote
// shows.
TEST(CsvReader, FatalFaultComesBackOnEveryLaterCall) {
    std::istringstream in("a,b\n1,\"open\n");
    auto reader = trolvin::CsvReader::from_stream(in, std::nullopt);
    ASSERT_TRUE(reader.has_value());
    trolvin::CsvRow row;
    for (int call = 0; call < 3; ++call) {
        auto next = reader->next(row);
        ASSERT_FALSE(next.has_value());
        EXPECT_TRUE(next.error().fatal);
        EXPECT_EQ(next.error().line, 2u);
        EXPECT_EQ(next.error().column, "b");
    }
}

TEST(CsvReader, RefusesARecordLongerThanTheLimit) {
    // The limit is four chunks long, so an overlong record is met only after several refills.
    const CsvReadLimits limits{.chunk_bytes = 16, .max_record_bytes = 64};
    const std::string long_field(100, 'x');
    const std::string reason = "Datensatz länger als 64 Bytes – fehlt ein schließendes Anführungszeichen?";
    // The limit applies to quoted fields, unquoted fields and the header alike. The fault is
    // fatal: one error is reported, with nothing further for the rest of the input.
    EXPECT_EQ(read_csv_text("a,b\n1,2\n3,\"" + long_field + "\"\n4,5\n", std::nullopt, limits).errors,
              std::vector<std::string>{"Zeile 3: " + reason});
    EXPECT_EQ(read_csv_text("a,b\n3," + long_field + "\n", std::nullopt, limits).errors,
              std::vector<std::string>{"Zeile 2: " + reason});
    EXPECT_EQ(read_csv_text("a," + long_field + "\n", std::nullopt, limits).errors,
              std::vector<std::string>{"Zeile 1: " + reason});
    // exactly at the limit (fields and separators) is fine
    EXPECT_EQ(read_csv_text("a,b\n" + std::string(62, 'y') + ",z\n", std::nullopt, limits).errors,
              std::vector<std::string>{});
}

// Too many fields is fatal, unlike a plain mismatch with the header: the row "5,6,7" after the
// faulty one is not returned. The header obeys the same limit.
TEST(CsvReader, RefusesARecordWithMoreFieldsThanTheLimit) {
    const CsvReadLimits limits{.max_fields = 3};
    const CsvReadOutcome read = read_csv_text("a,b,c\n1,2,3\n1,2,3,4\n5,6,7\n", std::nullopt, limits);
    EXPECT_EQ(read.rows, (std::vector<ReadCsvRow>{{2, {"1", "2", "3"}}}));
    EXPECT_EQ(read.errors, std::vector<std::string>{"Zeile 3: mehr als 3 Felder"});
    EXPECT_EQ(read_csv_text("a,b,c,d\n", std::nullopt, limits).errors,
              std::vector<std::string>{"Zeile 1: mehr als 3 Felder"});
}

// Chunk boundaries may fall inside a CRLF, a doubled quote, a UTF-8 sequence
// or the byte-order mark; the outcome must not change.
TEST(CsvReader, OutcomeDoesNotDependOnWhereChunksEnd) {
    // The added input packs a two-byte character, a doubled quote right before the closing quote
    // and a three-byte character closely together. With one-byte chunks every possible split point
    // in it is hit.
    std::vector<std::string> inputs = {kMultiLineInput, "a;b\r\n\"\xC3\xA4\"\"\";\xE2\x82\xAC\r\n"};
    for (const auto& c : kLayoutCases) inputs.push_back(c.input);
    for (const auto& c : kDetectionCases) inputs.push_back(c.input);
    for (const auto& c : kFaultCases) inputs.push_back(c.input);
    for (const std::string& input : inputs) {
        const CsvReadOutcome whole = read_csv_text(input, std::nullopt);
        for (const std::size_t chunk : {1u, 2u, 3u, 5u}) {
            EXPECT_EQ(read_csv_text(input, std::nullopt, {.chunk_bytes = chunk}), whole)
                << "chunk " << chunk << ": " << input;
        }
    }
}

TEST(CsvReader, HeaderMapsNamesToColumns) {
    // The writer guards header names as it does text cells, and the reader takes one apostrophe
    // off again. "=calc" and "'weight" therefore keep their own spelling, and a lookup of "weight"
    // finds nothing.
    const std::string written = trolvin::testing::write_csv_text(kCsvGerman, {"name", "=calc", "'weight"}, {});
    std::istringstream in(written);
    auto reader = trolvin::CsvReader::from_stream(in, std::nullopt);
    ASSERT_TRUE(reader.has_value()) << reader.error().message();
    EXPECT_EQ(reader->header(), (std::vector<std::string>{"name", "=calc", "'weight"}));
    EXPECT_EQ(reader->column_index("name"), 0u);
    EXPECT_EQ(reader->column_index("=calc"), 1u);
    EXPECT_EQ(reader->column_index("'weight"), 2u);
    EXPECT_EQ(reader->column_index("weight"), std::nullopt);
    trolvin::CsvRow row;
    EXPECT_EQ(reader->next(row), false);
}

TEST(CsvReader, OpeningAMissingFileNamesIt) {
    const trolvin::testing::TempDir dir;
    const auto file = dir.path() / "fehlt.csv";
    auto reader = trolvin::CsvReader::open(file, std::nullopt);
    ASSERT_FALSE(reader.has_value());
    EXPECT_EQ(reader.error().message(),
              "Die Datei „" + file.string() + "“ kann nicht geöffnet werden: No such file or directory");
}

// A file many times the size of a chunk is read with memory for about one
// chunk and one row; a long row raises that to a small multiple of the row.
TEST(CsvReader, LongFileIsReadWithMemoryForAChunkAndARow) {
    const trolvin::testing::TempDir dir;
    constexpr std::size_t kRows = 60'000;
    constexpr std::size_t kLongRowAt = 30'000;
    const std::string long_note(1 << 20, 'n');
    // The stream is closed when the lambda returns, so the file is complete before the reader
    // opens it. The writer calls must follow the column order: text, number, whole, text.
    auto write_file = [&](const std::filesystem::path& file, bool with_long_row) {
        std::ofstream out(file, std::ios::binary);
        const std::array<std::string_view, 4> columns = {"name", "weight", "count", "note"};
        trolvin::CsvWriter writer(out, kCsvGerman, columns);
        for (std::size_t i = 0; i < kRows; ++i) {
            writer.text("Spule " + std::to_string(i) + "; Grün");
            writer.number(static_cast<double>(i) / 8);
            writer.whole(static_cast<std::int64_t>(i));
            writer.text(with_long_row && i == kLongRowAt ? long_note : "zwei\r\nZeilen, \"zitiert\"");
            writer.end_row();
        }
    };
    for (const bool with_long_row : {false, true}) {
        SCOPED_TRACE(with_long_row ? "with a 1 MiB row" : "short rows");
        const auto file = dir.path() / (with_long_row ? "long.csv" : "short.csv");
        write_file(file, with_long_row);
        // The default limits serve both the reader and the bounds checked below, so those bounds
        // follow a changed chunk size. The default record limit has to admit the 1 MiB row.
        const CsvReadLimits limits;
        auto reader = trolvin::CsvReader::open(file, std::nullopt, limits);
        ASSERT_TRUE(reader.has_value()) << reader.error().message();
        trolvin::CsvRow row;
        std::size_t rows = 0;
        std::size_t last_line = 0;
        while (true) {
            auto next = reader->next(row);
            ASSERT_TRUE(next.has_value()) << next.error().message();
            if (!*next) break;
            ++rows;
            last_line = row.line;
        }
        EXPECT_EQ(rows, kRows);
        EXPECT_EQ(last_line, 2 * kRows - (with_long_row ? 1 : 0));  // every other row spans two lines
        const std::size_t file_size = std::filesystem::file_size(file);
        const std::size_t peak = reader->peak_buffered_bytes();
        // With 60,000 rows, an average of 50 bytes per row is enough to reach this size.
        EXPECT_GT(file_size, 3'000'000u);
        EXPECT_GT(peak, limits.chunk_bytes / 2);  // the counter does count
        if (with_long_row) {
            EXPECT_GE(peak, long_note.size());
            // The bound grows with the longest row and not with the file, leaving room for up to
            // four times the row plus two chunks.
            EXPECT_LE(peak, 4 * long_note.size() + 2 * limits.chunk_bytes);
        } else {
            EXPECT_LE(peak, 2 * limits.chunk_bytes);
        }
    }
}

}  // namespace
