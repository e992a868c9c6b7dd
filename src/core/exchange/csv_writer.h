#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "core/exchange/csv_dialect.h"

namespace trolvin {

// Writes a table in one dialect: the byte-order mark if the dialect has one,
// the header row, then one row at a time, each handed to the stream whole, so
// memory stays at one row however long the table. Text cells are guarded
// against formulas (csv_formula_guard.h), in the German dialect also against
// being read as numbers, and quoted when they hold the
// separator, a quote, CR or LF, or start with U+FEFF; a row whose only cell is empty is written as
// "" so that it is no blank line. Empty cells stand for "no value". Failed
// writes are the stream's state, for the caller to check.
class CsvWriter {
public:
    // Writes the byte-order mark and the header row at once.
    CsvWriter(std::ostream& out, const CsvDialect& dialect, std::span<const std::string_view> columns);

    void text(std::string_view value);
    void number(double value);  // not finite: an empty cell
    void whole(std::int64_t value);
    void unsigned_whole(std::uint64_t value);
    void no_value();
    void optional_text(const std::optional<std::string>& value);
    void optional_number(const std::optional<double>& value);
    void optional_whole(const std::optional<std::int64_t>& value);

    // Ends the row; it must hold one cell per column (std::logic_error otherwise).
    void end_row();

private:
    void begin_cell();
    void append_text(std::string_view value);

    std::ostream& out_;
    CsvDialect dialect_;
    std::size_t column_count_;
    std::size_t cells_in_row_ = 0;
    std::string row_;
};

}  // namespace trolvin
