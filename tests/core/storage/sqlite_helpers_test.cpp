#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include "core/storage/sqlite_helpers.h"
#include "testing/test_support.h"

namespace trolvin::testing {
namespace {

// The name is a value of the query, never part of its text: a name that would
// close the quote and add a condition finds nothing.
TEST(TableExists, FindsATableOnlyByItsExactName) {
    TempDir dir;
    SQLite::Database db((dir.path() / "tables.db").string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("CREATE TABLE spools (id INTEGER PRIMARY KEY)");
    db.exec("CREATE VIEW spool_view AS SELECT id FROM spools");

    EXPECT_TRUE(table_exists(db, "spools"));
    EXPECT_FALSE(table_exists(db, "spool_view"));
    EXPECT_FALSE(table_exists(db, "templates"));
    EXPECT_FALSE(table_exists(db, "x' OR name = 'spools"));
    EXPECT_FALSE(table_exists(db, "spools'--"));
}

}  // namespace
}  // namespace trolvin::testing
