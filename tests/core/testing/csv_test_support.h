/*
 * Turns CSV text into one comparable value, and tables of strings back into CSV text, by running
 * the program's own reader and writer over string streams. A test can then compare a whole read,
 * errors included, with a single ==, or feed the written text straight back to the reader.
 */
#pragma once

#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/exchange/csv_reader.h"
#include "core/exchange/csv_writer.h"

namespace trolvin::testing {

inline const std::string kBom(kUtf8ByteOrderMark);

struct ReadCsvRow {
    std::size_t line = 0;
    std::vector<std::string> fields;
    bool operator==(const ReadCsvRow&) const = default;
};

// Everything a reader makes of a text: the rows it gave and the messages of
// every error, in order (the opening error first, if there was one).
struct CsvReadOutcome {
    // Stays empty, like the header, when the reader could not be opened; then errors holds just
    // that one message.
    std::string dialect;
    std::vector<std::string> header;
    std::vector<ReadCsvRow> rows;
    std::vector<std::string> errors;
    bool operator==(const CsvReadOutcome&) const = default;
};

inline CsvReadOutcome read_csv_text(std::string_view text, std::optional<CsvDialect> dialect,
                                    CsvReadLimits limits = {}) {
    std::istringstream in{std::string(text)};
    CsvReadOutcome outcome;
    auto reader = CsvReader::from_stream(in, dialect, limits);
    if (!reader) {
        outcome.errors.push_back(reader.error().message());
        return outcome;
    }
    outcome.dialect = reader->dialect().name;
    outcome.header = reader->header();
    CsvRow row;
    for (;;) {
        auto read = reader->next(row);
        // next() has three results: a row, false at the end, or an error. After an error that is
        // not fatal, reading goes on, so rows and errors can both be filled.
        if (read && !*read) break;
        if (!read) {
            outcome.errors.push_back(read.error().message());
            if (read.error().fatal) break;
            continue;
        }
        outcome.rows.push_back({row.line, row.fields});
    }
    return outcome;
}

// A table written with text cells only.
inline std::string write_csv_text(const CsvDialect& dialect, const std::vector<std::string>& header,
                                  const std::vector<std::vector<std::string>>& rows) {
    std::ostringstream out;
    // These views point into header, which outlives the writer.
    const std::vector<std::string_view> columns(header.begin(), header.end());
    CsvWriter writer(out, dialect, columns);
    for (const auto& row : rows) {
        for (const auto& cell : row) writer.text(cell);
        writer.end_row();
    }
    return out.str();
}

}  // namespace trolvin::testing
