// The CSV reader on arbitrary bytes. The first byte picks the dialect (named
// or detected) and a small chunk size; the rest is the file. Oracles: the
// outcome does not depend on where chunks end; errors name a line inside the
// file; and every table the reader gives back, written by the writer and read
// again, gives the same table and, written once more, the same bytes; the
// written file is recognised as its dialect.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/exchange/csv_reader.h"
#include "core/exchange/csv_writer.h"

namespace {

struct Outcome {
    std::optional<trolvin::CsvDialect> dialect;
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::size_t> row_lines;
    std::vector<std::string> errors;
    bool operator==(const Outcome&) const = default;
};

void check_error(const trolvin::CsvError& error, std::size_t physical_lines) {
    if (error.reason.empty() || error.message().empty()) std::abort();
    if (error.line > physical_lines) std::abort();
    if (error.line == 0 && !error.fatal) std::abort();
}

Outcome read_all(std::string_view text, std::optional<trolvin::CsvDialect> dialect, trolvin::CsvReadLimits limits) {
    const std::size_t physical_lines = 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    std::istringstream in{std::string(text)};
    Outcome outcome;
    auto reader = trolvin::CsvReader::from_stream(in, dialect, limits);
    if (!reader) {
        check_error(reader.error(), physical_lines);
        if (!reader.error().fatal) std::abort();
        outcome.errors.push_back(reader.error().message());
        return outcome;
    }
    outcome.dialect = reader->dialect();
    outcome.header = reader->header();
    if (outcome.header.empty()) std::abort();
    for (std::size_t i = 0; i < outcome.header.size(); ++i) {
        if (reader->column_index(outcome.header[i]) != i) std::abort();
    }
    trolvin::CsvRow row;
    std::size_t previous_line = 0;
    for (;;) {
        auto next = reader->next(row);
        if (next && !*next) break;
        if (!next) {
            check_error(next.error(), physical_lines);
            outcome.errors.push_back(next.error().message());
            if (next.error().fatal) break;
            continue;
        }
        if (row.fields.size() != outcome.header.size()) std::abort();
        if (row.line <= previous_line || row.line > physical_lines) std::abort();
        previous_line = row.line;
        outcome.rows.push_back(row.fields);
        outcome.row_lines.push_back(row.line);
    }
    return outcome;
}

std::string write_all(const trolvin::CsvDialect& dialect, const Outcome& table) {
    std::ostringstream out;
    const std::vector<std::string_view> columns(table.header.begin(), table.header.end());
    trolvin::CsvWriter writer(out, dialect, columns);
    for (const auto& row : table.rows) {
        for (const auto& cell : row) writer.text(cell);
        writer.end_row();
    }
    return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::optional<trolvin::CsvDialect> dialect;
    if (mode % 3 == 1) dialect = trolvin::kCsvRfc4180;
    if (mode % 3 == 2) dialect = trolvin::kCsvGerman;
    // Small limits reach the too-long faults without huge inputs.
    trolvin::CsvReadLimits limits;
    if (mode & 0x80) {
        limits.max_record_bytes = 64;
        limits.max_fields = 8;
    }

    const Outcome outcome = read_all(text, dialect, limits);
    trolvin::CsvReadLimits small_chunks = limits;
    small_chunks.chunk_bytes = 1u + (mode >> 2) % 7;
    if (read_all(text, dialect, small_chunks) != outcome) std::abort();
    if (!outcome.dialect) return 0;

    const std::string written = write_all(*outcome.dialect, outcome);
    Outcome again = read_all(written, outcome.dialect, {});
    if (!again.errors.empty() || again.header != outcome.header || again.rows != outcome.rows) std::abort();
    if (write_all(*outcome.dialect, again) != written) std::abort();

    // Without separators in the names the header line tells the dialect apart.
    const bool plain_names = std::none_of(outcome.header.begin(), outcome.header.end(), [](const std::string& name) {
        return name.find_first_of(",;") != std::string::npos;
    });
    if (plain_names && read_all(written, std::nullopt, {}).dialect != outcome.dialect) std::abort();
    return 0;
}
