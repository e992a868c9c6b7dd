/*
 * Builds the messages for column reads that fail in RowReader, which callers fetch through
 * error(). Both reporters share error_ and keep what is already there, so later faults in the same
 * row don't replace the first.
 */
#include "core/records/row_reader.h"

#include <fmt/format.h>

namespace trolvin {

namespace {

const char* sqlite_type_name(int kind) {
    switch (kind) {
        case SQLITE_INTEGER: return "INTEGER";
        case SQLITE_FLOAT: return "REAL";
        case SQLITE_TEXT: return "TEXT";
        case SQLITE_BLOB: return "BLOB";
        // Also covers SQLITE_NULL, the one SQLite type without its own case.
        default: return "NULL";
    }
}

}  // namespace

// The first fault stays the row's error.
void RowReader::wrong_type(int index, std::string_view expected) {
    if (error_) return;
    error_ = fmt::format("invalid column type {} at column {} (`{}`), expected {}",
                         sqlite_type_name(sqlite3_column_type(row_, index)), index, sqlite3_column_name(row_, index),
                         expected);
}

// For example, 4294967296 read as a u32 lands here, one above the maximum 4294967295, as does -1.
void RowReader::out_of_range(int index, std::int64_t value, std::string_view expected) {
    if (error_) return;
    error_ = fmt::format("integer {} out of range at column {} (`{}`), expected {}", value, index,
                         sqlite3_column_name(row_, index), expected);
}

}  // namespace trolvin
