#pragma once

#include <SQLiteCpp/Database.h>

#include <sqlite3.h>

#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace trolvin {

// Runs a statement whose failure only means the change is already in place.
// Answers whether it succeeded, for the callers that act on that.
bool exec_ignoring_failure(SQLite::Database& db, const char* sql);

// Runs a statement; a failure is SQLite's message.
std::expected<void, std::string> exec_statement(SQLite::Database& db, const char* sql);

// Whether a table of that name exists; a failing look-up counts as absent.
bool table_exists(SQLite::Database& db, std::string_view table);

// Whether SQLite refused a statement for a table the file lacks, as on a file
// a failed start-up left in an older layout; a read of it then answers empty.
bool names_a_missing_table(std::string_view error);

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using RawStatement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Prepares through the C API, for loops that read many columns of many rows,
// where SQLiteCpp's column objects cost a shared-pointer copy each. A failure
// is SQLite's message.
std::expected<RawStatement, std::string> prepare_raw(SQLite::Database& db, const char* sql);

// A text column of the current row without a copy, valid until the next step;
// empty for NULL.
std::string_view column_text(sqlite3_stmt* statement, int index);

}  // namespace trolvin
