#pragma once

#include <SQLiteCpp/Database.h>

#include <span>
#include <string_view>

namespace trolvin {

// A table and the columns that the start-up steps add to it; an empty column
// list asks only for the table.
struct ExpectedTable {
    std::string_view table;
    std::span<const std::string_view> columns;
};

// Every table and added column of the current layout. A start-up step that
// adds a table or a column adds it here too, or every start runs the steps.
std::span<const ExpectedTable> current_layout();

// Whether the file already holds the current layout, read from the schema in
// one statement without a write lock: a start that finds it so runs no step.
// A leftover probe table, or any failure to read, counts as not current.
bool layout_is_current(SQLite::Database& db, std::span<const ExpectedTable> expected = current_layout());

}  // namespace trolvin
