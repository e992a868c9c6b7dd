#include "core/records/older_layout.h"

namespace trolvin {


ColumnSet table_columns(SQLite::Database& db, std::string_view table) {
    ColumnSet columns;
    try {
        SQLite::Statement query(db, "SELECT name FROM pragma_table_info(?1)");
        query.bind(1, std::string(table));
        while (query.executeStep()) columns.insert(query.getColumn(0).getString());
    } catch (const std::exception&) {
        // no columns known: the statement then fails with SQLite's own message
    }
    return columns;
}

// A select or update names it "no such column: x", an insert "table t has no column named x".
bool names_a_missing_column(std::string_view error) {
    return error.starts_with("no such column") || error.find(" has no column named ") != std::string_view::npos;
}


std::optional<SQLite::Statement> statement_if_table_exists(SQLite::Database& db, const char* text) {
    try {
        return std::optional<SQLite::Statement>(std::in_place, db, text);
    } catch (const SQLite::Exception& e) {
        if (names_a_missing_table(e.what())) return std::nullopt;
        throw;
    }
}

}  // namespace trolvin
