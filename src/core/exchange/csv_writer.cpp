/*
 * Builds each row as text in one string and hands it to the stream when the row ends. Every cell
 * starts in begin_cell, which counts it and sets the separator before all but the first; end_row
 * checks the count against the columns, adds CRLF and clears both for the next row. Header names
 * pass through text() like any other cell, so they are guarded and quoted by the same rules.
 */
#include "core/exchange/csv_writer.h"

#include <fmt/format.h>

#include <stdexcept>

#include "core/exchange/csv_formula_guard.h"
#include "core/exchange/csv_numbers.h"

namespace trolvin {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

CsvWriter::CsvWriter(std::ostream& out, const CsvDialect& dialect, std::span<const std::string_view> columns)
    : out_(out), dialect_(dialect), column_count_(columns.size()) {
    if (columns.empty()) throw std::logic_error("a CSV table needs at least one column");
    // Goes straight to the stream, since inside a cell the mark would be quoted, and before the
    // header, since it must be the first bytes.
    if (dialect_.byte_order_mark) out_ << kUtf8ByteOrderMark;
    for (const std::string_view column : columns) text(column);
    end_row();
}

void CsvWriter::begin_cell() {
    if (cells_in_row_ > 0) row_.push_back(dialect_.separator);
    ++cells_in_row_;
}

void CsvWriter::append_text(std::string_view value) {
    const char special[] = {dialect_.separator, '"', '\r', '\n'};
    // A first cell starting with U+FEFF would read back as a byte-order mark.
    const bool quoted = value.find_first_of(std::string_view(special, sizeof special)) != std::string_view::npos ||
                        value.starts_with(kUtf8ByteOrderMark);
    if (!quoted) {
        row_.append(value);
        return;
    }
    row_.push_back('"');
    for (const char c : value) {
        // A quote inside a quoted cell is doubled: a"b is written as "a""b".
        if (c == '"') row_.push_back('"');
        row_.push_back(c);
    }
    row_.push_back('"');
}

void CsvWriter::text(std::string_view value) {
    begin_cell();
    const bool guarded_as_number = dialect_.guards_number_like_texts && looks_like_a_number(value);
    if (!needs_formula_guard(value) && !guarded_as_number) {
        append_text(value);
        return;
    }
    std::string guarded;
    guarded.reserve(value.size() + 1);
    guarded.push_back(kFormulaGuard);
    guarded.append(value);
    // The guard is added before quoting, so it ends up inside the quotes: in csv-de, =A1;B1
    // becomes "'=A1;B1".
    append_text(guarded);
}

void CsvWriter::number(double value) {
    begin_cell();
    // Appended unquoted, which holds as long as a dialect's decimal separator differs from its
    // cell separator.
    row_.append(csv_number_text(dialect_, value));
}

void CsvWriter::whole(std::int64_t value) {
    begin_cell();
    row_.append(csv_whole_text(value));
}

void CsvWriter::unsigned_whole(std::uint64_t value) {
    begin_cell();
    row_.append(fmt::format("{}", value));
}

void CsvWriter::no_value() { begin_cell(); }

void CsvWriter::optional_text(const std::optional<std::string>& value) {
    if (value) {
        text(*value);
    } else {
        no_value();
    }
}

void CsvWriter::optional_number(const std::optional<double>& value) {
    if (value) {
        number(*value);
    } else {
        no_value();
    }
}

void CsvWriter::optional_whole(const std::optional<std::int64_t>& value) {
    if (value) {
        whole(*value);
    } else {
        no_value();
    }
}

void CsvWriter::end_row() {
    // Thrown before anything is written, so the stream never receives a row of the wrong width.
    if (cells_in_row_ != column_count_) {
        throw std::logic_error(fmt::format("CSV row with {} cells for {} columns", cells_in_row_, column_count_));
    }
    // A lone empty cell would be a blank line, which the reader skips.
    if (row_.empty()) row_ = "\"\"";
    row_.append(kLineEnd);
    out_.write(row_.data(), static_cast<std::streamsize>(row_.size()));
    row_.clear();
    cells_in_row_ = 0;
}

}  // namespace trolvin
