/*
 * Checks that whole_table, given a table's name and its CREATE TABLE text, puts in the columns the
 * layout steps would otherwise add by ALTER TABLE. One test builds every table twice in memory,
 * once from the completed text and once from the plain text followed by the ALTERs, and compares
 * what SQLite reports about both. The other compares the completed text itself, for hand-written
 * statements whose commas, parentheses and constraints make the end of the column list hard to
 * find.
 */
#include "core/storage/whole_table.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/storage/layout_steps.h"
#include "core/storage/schema.h"

namespace trolvin {
namespace {

// Both members only point at text held elsewhere, here the constants of schema and layout, so an
// entry must not outlive them.
struct CreatedTable {
    std::string_view name;
    const char* create;
};

// Every table the start-up creates with a CREATE TABLE of its own.
std::vector<CreatedTable> created_tables() {
    std::vector<CreatedTable> tables = {{"filament_templates", schema::kCreateFilamentTemplates},
                                        {"spools", schema::kCreateSpools},
                                        {"seed_state", schema::kCreateSeedState},
                                        {"filament_products", schema::kCreateFilamentProducts},
                                        {"filament_variants", schema::kCreateFilamentVariants}};
    // Tables listed in kAddedTables are covered without a change here; the five above are named by
    // hand, and a new one of that kind has to be added to them.
    for (const layout::AddedTable& table : layout::kAddedTables) tables.push_back({table.name, table.create});
    return tables;
}

// A table's columns and indexes as SQLite reads them: name, type, NOT NULL,
// default and key place of each column, then each index's kind and columns.
std::vector<std::string> described(SQLite::Database& db, std::string_view table) {
    // The columns stay in table order, so two tables with the same columns in another order count
    // as different.
    std::vector<std::string> rows;
    SQLite::Statement columns(db, "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_xinfo(?)");
    columns.bind(1, std::string(table));
    while (columns.executeStep()) {
        rows.push_back(columns.getColumn(0).getString() + " " + columns.getColumn(1).getString() + " " +
                       columns.getColumn(2).getString() + " " + columns.getColumn(3).getString() + " " +
                       columns.getColumn(4).getString());
    }
    // The index's name only groups its columns and is left out of the row, and the rows are sorted
    // by their text, so neither names nor creation order matter. A primary key index over a and b
    // reads "1pk:a,b", a UNIQUE(id) constraint "1u:id".
    SQLite::Statement indexes(db,
                              "SELECT l.\"unique\" || l.origin || ':' || group_concat(i.name) FROM pragma_index_list(?1) l, "
                              "pragma_index_info(l.name) i GROUP BY l.name ORDER BY 1");
    indexes.bind(1, std::string(table));
    while (indexes.executeStep()) rows.push_back(indexes.getColumn(0).getString());
    // Read as parent column, then child column, then the delete action: "parent.id <- parent_id
    // CASCADE".
    SQLite::Statement keys(db, "SELECT \"table\", \"from\", \"to\", on_delete FROM pragma_foreign_key_list(?)");
    keys.bind(1, std::string(table));
    while (keys.executeStep()) {
        rows.push_back(keys.getColumn(0).getString() + "." + keys.getColumn(2).getString() + " <- " +
                       keys.getColumn(1).getString() + " " + keys.getColumn(3).getString());
    }
    return rows;
}

TEST(WholeTable, ATableMadeWholeIsTheTableTheStepsAlterInto) {
    // Each ":memory:" connection has a database of its own, so the same table names can be created
    // in both.
    SQLite::Database whole(":memory:", SQLite::OPEN_READWRITE);
    SQLite::Database altered(":memory:", SQLite::OPEN_READWRITE);
    for (const CreatedTable& table : created_tables()) {
        whole.exec(whole_table(table.name, table.create));
        altered.exec(table.create);
    }
    // The steps' ALTERs, in their order; a column already there fails harmlessly.
    const auto alter = [&](const layout::AddedColumn& column) {
        try {
            altered.exec(std::string("ALTER TABLE ") + std::string(column.table) + " ADD COLUMN " +
                         std::string(column.column) + " " + std::string(column.definition));
        } catch (const SQLite::Exception&) {
        }
    };
    // ADD COLUMN appends at the end of the table, so the order of these three loops decides the
    // column order that described() reports.
    for (const auto& column : layout::kLegacyColumns) alter(column);
    for (const auto& column : layout::kSeedKeyColumns) alter(column);
    for (const auto& column : layout::kAddedColumns) alter(column);

    for (const CreatedTable& table : created_tables()) {
        SCOPED_TRACE(table.name);
        const auto expected = described(altered, table.name);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(described(whole, table.name), expected);
    }
}

TEST(WholeTable, ColumnsGoAfterTheLastColumnWhateverTheTextHolds) {
    struct Case {
        const char* create;
        const char* whole;
    };
    // The columns the steps add to "spools".
    const std::string added =
        ",\n    color_name TEXT NOT NULL DEFAULT '',\n    color_code TEXT,\n    color_name_en TEXT NOT NULL DEFAULT '',\n    color_name_de TEXT NOT NULL DEFAULT '',\n    colors TEXT,"
        "\n    variant_id INTEGER";
    // A "#" marks where the whole of `added` belongs. It stands directly behind the last column
    // because `added` brings its own leading comma. The last case has no mark: colors and
    // variant_id are already declared, so the four remaining columns are written out.
    const std::vector<Case> cases = {
        {"CREATE TABLE spools (id INTEGER)", "CREATE TABLE spools (id INTEGER#)"},
        {"CREATE TABLE spools (\n    id INTEGER\n)", "CREATE TABLE spools (\n    id INTEGER#\n)"},
        // commas and parentheses inside a quoted default or a type are no boundary
        {"CREATE TABLE spools (a TEXT DEFAULT 'x, y)', b DECIMAL(5, 2))",
         "CREATE TABLE spools (a TEXT DEFAULT 'x, y)', b DECIMAL(5, 2)#)"},
        // before the table's constraints, of any kind
        {"CREATE TABLE spools (id INTEGER, UNIQUE(id))", "CREATE TABLE spools (id INTEGER#, UNIQUE(id))"},
        {"CREATE TABLE spools (id INTEGER, CHECK (id > 0), PRIMARY KEY (id))",
         "CREATE TABLE spools (id INTEGER#, CHECK (id > 0), PRIMARY KEY (id))"},
        {"CREATE TABLE spools (id INTEGER, constraint one UNIQUE (id))",
         "CREATE TABLE spools (id INTEGER#, constraint one UNIQUE (id))"},
        // a column the text declares already, in any case of letters, is not added again
        {"CREATE TABLE spools (id INTEGER, COLORS TEXT, variant_id INTEGER)",
         "CREATE TABLE spools (id INTEGER, COLORS TEXT, variant_id INTEGER,\n    color_name TEXT NOT NULL DEFAULT '',"
         "\n    color_code TEXT,\n    color_name_en TEXT NOT NULL DEFAULT '',"
         "\n    color_name_de TEXT NOT NULL DEFAULT '')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.create);
        std::string expected = c.whole;
        // Only the first "#" is replaced, so a case's own text must not hold one before the mark.
        if (const auto mark = expected.find('#'); mark != std::string::npos) expected.replace(mark, 1, added);
        EXPECT_EQ(whole_table("spools", c.create), expected);
        // A fresh database for each case, since they all create "spools"; running the text shows
        // that SQLite accepts it, which comparing strings cannot.
        SQLite::Database db(":memory:", SQLite::OPEN_READWRITE);
        EXPECT_NO_THROW(db.exec(whole_table("spools", c.create)));
    }
    EXPECT_EQ(whole_table("seed_state", schema::kCreateSeedState), schema::kCreateSeedState) << "nothing to add";
}

}  // namespace
}  // namespace trolvin
