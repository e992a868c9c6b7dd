/*
 * Turns SQLite failures into return values, whether they arrive as SQLiteCpp exceptions or as C
 * API result codes, so callers need no try block.
 */
#include "core/storage/sqlite_helpers.h"

#include <SQLiteCpp/Statement.h>

#include <string>

namespace trolvin {

namespace {

// The comparison is case-sensitive, though SQLite's own table names are not: "Spools" does not
// find spools.
constexpr char kCountTablesNamedSql[] = "SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name=?1";

}  // namespace

bool exec_ignoring_failure(SQLite::Database& db, const char* sql) {
    return exec_statement(db, sql).has_value();
}

std::expected<void, std::string> exec_statement(SQLite::Database& db, const char* sql) {
    try {
        db.exec(sql);
        return {};
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
}

bool table_exists(SQLite::Database& db, std::string_view table) {
    try {
        SQLite::Statement query(db, kCountTablesNamedSql);
        query.bind(1, std::string(table));
        return query.executeStep() && query.getColumn(0).getInt64() > 0;
    } catch (const std::exception&) {
        return false;
    }
}

std::expected<RawStatement, std::string> prepare_raw(SQLite::Database& db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db.getHandle(), sql, -1, &statement, nullptr) != SQLITE_OK) {
        // A failed prepare leaves the pointer null and finalizing null does nothing, so the
        // connection still holds the error message read next.
        sqlite3_finalize(statement);
        return std::unexpected(std::string(sqlite3_errmsg(db.getHandle())));
    }
    // Blank or comment-only SQL also prepares with SQLITE_OK, giving a null statement here.
    return RawStatement(statement);
}

std::string_view column_text(sqlite3_stmt* statement, int index) {
    // The text first, then its length: the order SQLite asks for.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
    if (text == nullptr) return {};
    // The length counts UTF-8 bytes, not characters: "ü" gives 2.
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(statement, index))};
}

bool names_a_missing_table(std::string_view error) { return error.starts_with("no such table"); }

}  // namespace trolvin
