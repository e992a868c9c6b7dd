#pragma once

#include <SQLiteCpp/Database.h>

#include <expected>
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

}  // namespace trolvin
