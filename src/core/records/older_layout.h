#pragma once

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <cctype>
#include <expected>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/records/record_table.h"
#include "core/storage/sqlite_helpers.h"

// A start-up stopped by a failed migration leaves the file in an older layout:
// a table may lack columns that a later step adds. The statements of a record's
// table are then written anew for the columns at hand: a missing column reads
// as its default and is not written. A file with every column never gets here:
// its statements prepare as written at compile time.
namespace trolvin {

using ColumnSet = std::set<std::string, std::less<>>;

// The columns `table` has in this file; empty when it cannot be read.
ColumnSet table_columns(SQLite::Database& db, std::string_view table);

// Whether SQLite refused a statement for a column the table lacks.
bool names_a_missing_column(std::string_view error);

// What a column that a step adds holds before anything is written to it: the
// default of its ADD COLUMN ('' for a required text, NULL for any optional value).
inline std::string_view missing_column_value(const std::string&) { return "''"; }
inline std::string_view missing_column_value(double) { return "0"; }
inline std::string_view missing_column_value(std::uint32_t) { return "0"; }
inline std::string_view missing_column_value(std::uint64_t) { return "0"; }
template <typename Value>
std::string_view missing_column_value(const Value&) {
    return "NULL";
}

// The statements of SelectRows, SelectRowById, InsertRow and UpdateRow for the
// columns at hand, with the same parameters and the same columns read: they
// bind and read as the compile-time texts do. A value for a column the file
// lacks is bound and left unused.
template <const auto& Table>
struct OlderLayout {
    using Record = typename std::remove_cvref_t<decltype(Table)>::RecordType;

    static std::string select_columns(const ColumnSet& present) {
        const Record defaults{};
        std::string sql;
        for_each_field(Table.record, [&](const auto& field, int) {
            if constexpr (stored_in_table<decltype(field)>) {
                if (!sql.empty()) sql += ", ";
                if (present.contains(field.column)) {
                    sql += field.column;
                } else {
                    sql += missing_column_value(defaults.*(field.member));
                    sql += " AS ";
                    sql += field.column;
                }
            }
        });
        return sql;
    }

    // SELECT of every column followed by `tail` (the WHERE, ORDER BY and the rest).
    static std::string select(const ColumnSet& present, std::string_view tail) {
        return "SELECT " + select_columns(present) + " FROM " + std::string(Table.name) + " " + std::string(tail);
    }
    static std::string select_all(const ColumnSet& present) {
        std::string tail;
        if (!Table.options.order_by.empty()) tail = "ORDER BY " + std::string(Table.options.order_by);
        return select(present, tail);
    }
    static std::string select_by_id(const ColumnSet& present) {
        return select(present, "WHERE " + std::string(row_id_column(Table.record)) + " = ?1");
    }

    // A statement written by hand over the table, with each `FROM table` and
    // `JOIN table` reading a subquery of every column instead: its own names
    // (unqualified or by an alias) then read the defaults of the columns the
    // file lacks.
    static std::string reading(const ColumnSet& present, std::string_view text) {
        const std::string subquery = "(SELECT " + select_columns(present) + " FROM " + std::string(Table.name) + ")";
        std::string sql;
        std::size_t done = 0;
        for (std::size_t at = find_table_reference(text, 0); at != std::string_view::npos;
             at = find_table_reference(text, done)) {
            sql += text.substr(done, at - done);
            sql += subquery;
            done = at + Table.name.size();
        }
        return sql + std::string(text.substr(done));
    }

private:
    // Where the next table name after FROM or JOIN starts, from `from` on.
    static std::size_t find_table_reference(std::string_view text, std::size_t from) {
        std::size_t best = std::string_view::npos;
        for (std::string_view keyword : {std::string_view("FROM "), std::string_view("JOIN ")}) {
            const std::string needle = std::string(keyword) + std::string(Table.name);
            for (std::size_t at = text.find(needle, from); at != std::string_view::npos; at = text.find(needle, at + 1)) {
                const std::size_t end = at + needle.size();
                const bool whole = end == text.size() || !(std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_');
                if (whole) {
                    best = std::min(best, at + keyword.size());
                    break;
                }
            }
        }
        return best;
    }
public:

    template <typename Columns = ValueColumns>
    static std::string insert(const ColumnSet& present) {
        std::string columns;
        std::string values;
        int number = 0;
        for_each_field(Table.record, [&](const auto& field, int) {
            if (!includes<Columns>(field)) return;
            ++number;
            if (!present.contains(field.column)) return;
            if (!columns.empty()) {
                columns += ", ";
                values += ", ";
            }
            columns += field.column;
            values += "?" + std::to_string(number);
        });
        return "INSERT INTO " + std::string(Table.name) + " (" + columns + ") VALUES (" + values + ")";
    }

    static std::string update(const ColumnSet& present) {
        std::string sql = "UPDATE " + std::string(Table.name) + " SET ";
        int number = 0;
        bool first = true;
        for_each_field(Table.record, [&](const auto& field, int) {
            if (!includes<ValueColumns>(field)) return;
            ++number;
            if (!present.contains(field.column)) return;
            if (!first) sql += ", ";
            first = false;
            sql += std::string(field.column) + "=?" + std::to_string(number);
        });
        if (!Table.options.stamped_on_update.empty() && present.contains(Table.options.stamped_on_update)) {
            sql += ", " + std::string(Table.options.stamped_on_update) + "=CURRENT_TIMESTAMP";
        }
        return sql + " WHERE " + std::string(row_id_column(Table.record)) + "=?" + std::to_string(number + 1);
    }
};

// `text` prepared; on a file whose table lacks a column it names, the
// statement `older(columns at hand)` writes instead. Throws as SQLiteCpp does.
template <typename Older>
SQLite::Statement statement_for_layout(SQLite::Database& db, const char* text, std::string_view table, Older older) {
    try {
        return SQLite::Statement(db, text);
    } catch (const SQLite::Exception& e) {
        if (!names_a_missing_column(e.what())) throw;
        return SQLite::Statement(db, older(table_columns(db, table)));
    }
}

// The same for a statement of the C API (prepare_raw); a failure is SQLite's message.
template <typename Older>
std::expected<RawStatement, std::string> raw_statement_for_layout(SQLite::Database& db, const char* text,
                                                                 std::string_view table, Older older) {
    auto prepared = prepare_raw(db, text);
    if (prepared || !names_a_missing_column(prepared.error())) return prepared;
    return prepare_raw(db, older(table_columns(db, table)).c_str());
}

// `text`, a statement written by hand over `Table`, prepared; on a file whose
// table lacks a column it names, read through OlderLayout::reading.
template <const auto& Table>
std::expected<RawStatement, std::string> raw_statement_reading_layout(SQLite::Database& db, const char* text) {
    return raw_statement_for_layout(db, text, Table.name, [&](const ColumnSet& present) {
        return OlderLayout<Table>::reading(present, text);
    });
}

// `text` prepared, or none on a file that lacks the table it names (a table a
// later step creates): what would be written there has no place yet.
std::optional<SQLite::Statement> statement_if_table_exists(SQLite::Database& db, const char* text);

}  // namespace trolvin
