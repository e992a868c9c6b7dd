#pragma once

#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/records/colors_text.h"
#include "core/records/record_fields.h"
#include "core/records/row_reader.h"
#include "core/records/sql_text.h"
#include "core/storage/sqlite_binding.h"
#include "core/support/result.h"

// A record stored as a row of one table: its statements are written at compile
// time from the field list (record_fields.h), and the same list binds the
// values of a row and reads them back, in the statements' column order.
namespace trolvin {

struct TableOptions {
    std::string_view order_by;           // the order of a listing, e.g. "manufacturer, name_en"
    std::string_view stamped_on_update;  // a column every update sets to CURRENT_TIMESTAMP, if any
};

template <typename Fields>
struct Table {
    using RecordType = typename Fields::RecordType;

    std::string_view name;
    Fields record;
    TableOptions options;
};

// Every field of `fields` is a column of `name`; a column the record does not
// carry keeps its default on insert and its value on update.
template <typename Fields>
constexpr Table<Fields> table(std::string_view name, const Fields& fields, TableOptions options = {}) {
    return {name, fields, options};
}

// Which columns a statement names. A column set is a type with
// `static constexpr bool includes(const auto& field)`; it chooses among the
// fields stored in the table (stored_in_table), never a field kept elsewhere.
struct AllColumns {
    static constexpr bool includes(const auto&) { return true; }
};
// Everything but the row id: what an insert or an update sets.
struct ValueColumns {
    static constexpr bool includes(const auto& field) { return !std::remove_cvref_t<decltype(field)>::is_row_id; }
};

template <typename Field>
inline constexpr bool stored_in_table = std::remove_cvref_t<Field>::is_stored;

template <typename Columns, typename Field>
constexpr bool includes(const Field& field) {
    return stored_in_table<Field> && Columns::includes(field);
}

template <typename Columns, typename Fields>
constexpr int column_count(const Fields& fields) {
    int count = 0;
    for_each_field(fields, [&](const auto& field, int) { count += includes<Columns>(field) ? 1 : 0; });
    return count;
}

template <typename Fields>
constexpr std::string_view row_id_column(const Fields& fields) {
    std::string_view column;
    for_each_field(fields, [&](const auto& field, int) {
        if (std::remove_cvref_t<decltype(field)>::is_row_id) column = field.column;
    });
    return column;
}

// "a, b, c" or, with a parameter after each, "a=?1, b=?2, c=?3".
template <typename Columns, typename Fields>
constexpr void write_columns(SqlBuilder& sql, const Fields& fields, bool assigned) {
    int number = 0;
    for_each_field(fields, [&](const auto& field, int) {
        if (!includes<Columns>(field)) return;
        if (number > 0) sql << ", ";
        sql << field.column;
        if (assigned) sql << "=";
        ++number;
        if (assigned) sql.parameter(number);
    });
}

// Binding, for SQLiteCpp's statements and for statements of the C API
// (prepare_raw): one value at the parameter `index`.
inline void bind_null(SQLite::Statement& statement, int index) { statement.bind(index); }
inline void bind_integer(SQLite::Statement& statement, int index, std::int64_t value) { statement.bind(index, value); }
inline void bind_real(SQLite::Statement& statement, int index, double value) { statement.bind(index, value); }
inline void bind_text(SQLite::Statement& statement, int index, const std::string& value) {
    statement.bind(index, value);
}

inline void check_bound(int rc) {
    if (rc != SQLITE_OK) throw std::runtime_error(sqlite3_errstr(rc));
}
inline void bind_null(sqlite3_stmt* statement, int index) { check_bound(sqlite3_bind_null(statement, index)); }
inline void bind_integer(sqlite3_stmt* statement, int index, std::int64_t value) {
    check_bound(sqlite3_bind_int64(statement, index, value));
}
inline void bind_real(sqlite3_stmt* statement, int index, double value) {
    check_bound(sqlite3_bind_double(statement, index, value));
}
inline void bind_text(sqlite3_stmt* statement, int index, const std::string& value) {
    check_bound(sqlite3_bind_text(statement, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT));
}

template <typename Statement>
void bind_value(Statement& statement, int index, const std::string& value) {
    bind_text(statement, index, value);
}
template <typename Statement>
void bind_value(Statement& statement, int index, double value) {
    bind_real(statement, index, value);
}
template <typename Statement>
void bind_value(Statement& statement, int index, std::uint32_t value) {
    bind_integer(statement, index, value);
}
template <typename Statement>
void bind_value(Statement& statement, int index, std::int64_t value) {
    bind_integer(statement, index, value);
}
// A reference to another table's row: an id beyond SQLite's range names none.
// Callers refuse such an id first, with their own error, so this only guards
// against binding it wrapped.
template <typename Statement>
void bind_value(Statement& statement, int index, std::uint64_t id) {
    const auto row_id = to_row_id(id);
    if (!row_id) throw std::out_of_range("row id beyond the range of SQLite row ids");
    bind_integer(statement, index, *row_id);
}
// A colour list is stored as its text (colors_text.h).
template <typename Statement>
void bind_value(Statement& statement, int index, const std::vector<std::string>& values) {
    bind_text(statement, index, colors_to_text(values));
}
// An optional value: NULL when absent, else bound as the value itself.
template <typename Statement, typename Value>
void bind_value(Statement& statement, int index, const std::optional<Value>& value) {
    if (value) {
        bind_value(statement, index, *value);
    } else {
        bind_null(statement, index);
    }
}

// Reading one column into the field's member.
inline void read_value(RowReader& row, int index, std::string& into) { row.text(index, into); }
inline void read_value(RowReader& row, int index, std::optional<std::string>& into) { row.optional_text(index, into); }
inline void read_value(RowReader& row, int index, double& into) { into = row.real(index); }
inline void read_value(RowReader& row, int index, std::optional<double>& into) { into = row.optional_real(index); }
inline void read_value(RowReader& row, int index, std::uint32_t& into) {
    into = row.whole<std::uint32_t>(index, "u32");
}
inline void read_value(RowReader& row, int index, std::optional<std::uint32_t>& into) {
    if (row.is_null(index)) {
        into.reset();
        return;
    }
    into = row.whole<std::uint32_t>(index, "u32");
}
inline void read_value(RowReader& row, int index, std::uint64_t& into) { into = row.whole<std::uint64_t>(index, "u64"); }
// A row always has its id; a reference to another row may be NULL.
inline void read_value(RowReader& row, int index, std::optional<std::uint64_t>& into) {
    if (row.is_null(index)) {
        into.reset();
        return;
    }
    into = row.whole<std::uint64_t>(index, "u64");
}
// NULL, or text that is no list of colour strings, reads as no colours.
inline void read_value(RowReader& row, int index, std::vector<std::string>& into) {
    std::optional<std::string> text;
    row.optional_text(index, text);
    into = colors_from_text(text ? std::string_view(*text) : std::string_view());
}

// SELECT of every column, the row id first, in the table's listing order.
template <const auto& Table>
struct SelectRows {
    using Record = typename std::remove_cvref_t<decltype(Table)>::RecordType;
    static constexpr const auto& table = Table;

    static constexpr auto sql = sql_text([](SqlBuilder& sql) {
        sql << "SELECT ";
        write_columns<AllColumns>(sql, Table.record, false);
        sql << " FROM " << Table.name;
        if (!Table.options.order_by.empty()) sql << " ORDER BY " << Table.options.order_by;
    });

    // The one row whose id is ?1.
    static constexpr auto sql_by_id = sql_text([](SqlBuilder& sql) {
        sql << "SELECT ";
        write_columns<AllColumns>(sql, Table.record, false);
        sql << " FROM " << Table.name << " WHERE " << row_id_column(Table.record) << " = ";
        sql.parameter(1);
    });

    // Reads the current row into `record`, reusing its strings.
    static Result<void> read(sqlite3_stmt* statement, Record& record) {
        RowReader row(statement);
        int column = 0;
        for_each_field(Table.record, [&](const auto& field, int) {
            if constexpr (stored_in_table<decltype(field)>) read_value(row, column++, record.*(field.member));
        });
        if (row.error()) return std::unexpected(*row.error());
        return {};
    }
};

// SELECT of every column, as SelectRows, followed by `Tail::text` (the
// caller's WHERE, ORDER BY and LIMIT with bound parameters).
template <const auto& Table, typename Tail>
struct SelectRowsWhere : SelectRows<Table> {
    static constexpr auto sql = sql_text([](SqlBuilder& sql) {
        sql << "SELECT ";
        write_columns<AllColumns>(sql, Table.record, false);
        sql << " FROM " << Table.name << " " << Tail::text;
    });
};

// SELECT of every column of the one row whose id is ?1; reads like SelectRows.
template <const auto& Table>
struct SelectRowById {
    static constexpr auto sql = sql_text([](SqlBuilder& sql) {
        sql << "SELECT ";
        write_columns<AllColumns>(sql, Table.record, false);
        sql << " FROM " << Table.name << " WHERE " << row_id_column(Table.record) << " = ";
        sql.parameter(1);
    });

    static auto read(sqlite3_stmt* statement, auto& record) { return SelectRows<Table>::read(statement, record); }
};

// INSERT of the columns of `Columns`, as parameters ?1, ?2, ... in field order.
template <const auto& Table, typename Columns = ValueColumns>
struct InsertRow {
    using Record = typename std::remove_cvref_t<decltype(Table)>::RecordType;

    static constexpr auto sql = sql_text([](SqlBuilder& sql) {
        sql << "INSERT INTO " << Table.name << " (";
        write_columns<Columns>(sql, Table.record, false);
        sql << ") VALUES (";
        for (int number = 1; number <= column_count<Columns>(Table.record); ++number) {
            if (number > 1) sql << ", ";
            sql.parameter(number);
        }
        sql << ")";
    });

    template <typename Statement>
    static void bind(Statement& statement, const Record& record) {
        int index = 0;
        for_each_field(Table.record, [&](const auto& field, int) {
            if constexpr (stored_in_table<decltype(field)>) {
                if (Columns::includes(field)) bind_value(statement, ++index, record.*(field.member));
            }
        });
    }
};

// UPDATE of every value column of the row the record's id names (the last parameter).
template <const auto& Table>
struct UpdateRow {
    using Record = typename std::remove_cvref_t<decltype(Table)>::RecordType;

    static constexpr auto sql = sql_text([](SqlBuilder& sql) {
        sql << "UPDATE " << Table.name << " SET ";
        write_columns<ValueColumns>(sql, Table.record, true);
        if (!Table.options.stamped_on_update.empty()) {
            sql << ", " << Table.options.stamped_on_update << "=CURRENT_TIMESTAMP";
        }
        sql << " WHERE " << row_id_column(Table.record) << "=";
        sql.parameter(column_count<ValueColumns>(Table.record) + 1);
    });

    template <typename Statement>
    static void bind(Statement& statement, const Record& record) {
        InsertRow<Table, ValueColumns>::bind(statement, record);
        for_each_field(Table.record, [&](const auto& field, int) {
            if constexpr (std::remove_cvref_t<decltype(field)>::is_row_id) {
                bind_value(statement, column_count<ValueColumns>(Table.record) + 1, record.*(field.member));
            }
        });
    }
};

// DELETE of the row whose id is ?1.
template <const auto& Table>
struct DeleteRow {
    static constexpr auto sql = sql_text([](SqlBuilder& sql) {
        sql << "DELETE FROM " << Table.name << " WHERE " << row_id_column(Table.record) << " = ";
        sql.parameter(1);
    });
};

template <const auto& Table>
struct CountRows {
    static constexpr auto sql = sql_text([](SqlBuilder& sql) { sql << "SELECT count(*) FROM " << Table.name; });
};

}  // namespace trolvin
