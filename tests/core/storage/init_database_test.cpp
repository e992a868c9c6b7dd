#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <vector>

#include "core/storage/backup.h"
#include "core/storage/init_database.h"
#include "core/storage/layout_check.h"
#include "testing/first_layout.h"
#include "testing/test_support.h"

namespace fs = std::filesystem;
using trolvin::testing::capture_output;
using trolvin::testing::kV1Layout;
using trolvin::testing::CapturedOutput;
using trolvin::testing::TestAppContext;
using trolvin::testing::write_file;

namespace {

// Without a result pointer a failed start fails the test; with one, the outcome is handed over and
// the caller judges it. The assertion leaves only the lambda, so the captured output is returned
// either way.
CapturedOutput run_init(TestAppContext& app, std::expected<void, std::string>* result = nullptr) {
    return capture_output([&] {
        auto r = trolvin::init_database(app);
        if (result != nullptr) *result = r;
        else ASSERT_TRUE(r) << r.error();
    });
}

// A last line without a newline still counts, and an empty text gives no lines.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Each expected line appears, in this order (other lines may stand between).
void expect_in_order(const std::string& text, const std::vector<std::string>& expected) {
    const auto lines = lines_of(text);
    // Moves forward only, and a match is used up. With the lines a, b, c, the expectation {a, c}
    // passes as this goes to 1 and then 3; {c, a} fails because it already stands at 3 when a is
    // wanted.
    std::size_t at = 0;
    for (const std::string& want : expected) {
        while (at < lines.size() && lines[at] != want) ++at;
        ASSERT_LT(at, lines.size()) << "missing or out of order: " << want << "\nin:\n" << text;
        ++at;
    }
}

// Compares whole lines, so a text that is merely part of a longer line does not count.
bool has_line(const std::string& text, const std::string& line) {
    for (const auto& l : lines_of(text)) {
        if (l == line) return true;
    }
    return false;
}

// Changes the file between two starts, as another program or an older version would.
void exec_on(const fs::path& db, const char* sql) {
    // Without OPEN_CREATE a missing file is an error instead of a new empty database. The
    // connection closes on return, so the next start meets no lock.
    SQLite::Database conn(db.string(), SQLite::OPEN_READWRITE);
    conn.exec(sql);
}

int user_version(const fs::path& db) {
    SQLite::Database conn(db.string(), SQLite::OPEN_READONLY);
    return conn.execAndGet("PRAGMA user_version").getInt();
}

std::vector<std::string> column_names(SQLite::Database& db, const std::string& table) {
    std::vector<std::string> names;
    SQLite::Statement columns(db, "PRAGMA table_info(" + table + ")");
    while (columns.executeStep()) names.push_back(columns.getColumn(1).getString());
    return names;
}

bool schema_object_exists(SQLite::Database& db, const std::string& type, const std::string& name) {
    SQLite::Statement q(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = ?1 AND name = ?2");
    q.bind(1, type);
    q.bind(2, name);
    // COUNT(*) yields one row even when nothing matches, so the step needs no check. Virtual
    // tables are also listed under the type 'table'.
    q.executeStep();
    return q.getColumn(0).getInt() > 0;
}


}  // namespace

TEST(InitDatabase, FirstStartCreatesTheWholeLayout) {
    TestAppContext app;
    auto out = run_init(app);
    expect_in_order(out.out, {
                                 "Initialisiere Datenbank...",
                                 ">>> DATENBANK DATEI (LOCAL): " + app.db_path().string(),
                                 "✅ Keine Migration nötig, kein Backup",
                                 "🔄 Migration v2: Creating Product + Variant tables...",
                                 "✅ Migration v2 complete",
                                 "🔄 Migration v4: Creating FTS5 search table...",
                                 "✅ Migration v4 complete",
                                 "🔄 Migration v5: Adding gradient colors...",
                                 "✅ Migration v5 complete",
                                 "✅ DB initialisiert (Schema-Version: 4)",
                             });
    EXPECT_FALSE(has_line(out.out, "🔄 Migration v3: Adding seed keys...")) << "new products carry seed keys";
    EXPECT_FALSE(fs::exists(app.data_dir() / "backups"));
    EXPECT_EQ(user_version(app.db_path()), 4);

    SQLite::Database db(app.db_path().string(), SQLite::OPEN_READONLY);
    for (const char* table : {"spools", "filament_templates_old", "seed_state", "filament_products", "filament_variants",
                              "filament_search"}) {
        EXPECT_TRUE(schema_object_exists(db, "table", table)) << table;
    }
    // The legacy catalogue, converted and renamed away, is there again empty, as
    // the layout names it: the next start finds the file current.
    EXPECT_TRUE(schema_object_exists(db, "table", "filament_templates"));
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM filament_templates").getInt(), 0);
    EXPECT_TRUE(trolvin::layout_is_current(db));
    EXPECT_FALSE(schema_object_exists(db, "table", "_fts5_test"));
    for (const char* index : {"idx_variants_product", "idx_variants_system", "idx_variants_customized",
                              "idx_products_manufacturer", "idx_products_material", "idx_products_diameter",
                              "idx_products_deprecated", "idx_variants_deprecated"}) {
        EXPECT_TRUE(schema_object_exists(db, "index", index)) << index;
    }
    const auto spool_columns = column_names(db, "spools");
    EXPECT_EQ(std::vector<std::string>(spool_columns.begin() + 20, spool_columns.end()),
              (std::vector<std::string>{"color_name_en", "color_name_de", "colors", "variant_id"}));
    EXPECT_EQ(column_names(db, "filament_variants").back(), "colors");
}

TEST(InitDatabase, CurrentDatabaseTakesNoBackupAndSkipsTheStructuralSteps) {
    TestAppContext app;
    run_init(app);
    auto out = run_init(app);
    // The v5 lines are printed on this start as well, unlike those of the steps below, so they are
    // no sign of an outdated file.
    expect_in_order(out.out, {"📊 DB Schema-Version: 4 (aktuell: 4)", "✅ Keine Migration nötig, kein Backup",
                              "🔄 Migration v5: Adding gradient colors...", "✅ Migration v5 complete",
                              "✅ DB initialisiert (Schema-Version: 4)"});
    for (const char* quiet : {"🔄 Migration v2: Creating Product + Variant tables...", "🔄 Migration v3: Adding seed keys...",
                              "🔄 Migration v4: Creating FTS5 search table..."}) {
        EXPECT_FALSE(has_line(out.out, quiet)) << quiet;
    }
    EXPECT_FALSE(fs::exists(app.data_dir() / "backups"));
}

TEST(InitDatabase, AFileOfZeroBytesHoldsNothingToBackUp) {
    // SQLite reads a file of zero bytes as an empty database of version 0, the same version a v1
    // file reports. The version alone would therefore ask for a backup here.
    TestAppContext app;
    // What another program's first start leaves for a moment before it creates the tables.
    write_file(app.db_path(), "");
    auto out = run_init(app);
    EXPECT_TRUE(has_line(out.out, "✅ Keine Migration nötig, kein Backup")) << out.out;
    EXPECT_FALSE(fs::exists(app.data_dir() / "backups"));
    EXPECT_EQ(user_version(app.db_path()), 4);
}

// A start while another connection holds the write lock.
std::expected<void, std::string> init_beside_a_writer(TestAppContext& app) {
    SQLite::Database writer(app.db_path().string(), SQLite::OPEN_READWRITE);
    writer.exec("BEGIN IMMEDIATE");
    writer.exec("UPDATE seed_state SET value = value");
    std::expected<void, std::string> result;
    run_init(app, &result);
    writer.exec("ROLLBACK");
    return result;
}

TEST(InitDatabase, StartOfACurrentDatabaseWritesNothing) {
    TestAppContext app;
    run_init(app);
    const std::string before = trolvin::testing::read_file(app.db_path());
    run_init(app);
    EXPECT_TRUE(trolvin::testing::read_file(app.db_path()) == before) << "the second start changed the file";
    EXPECT_FALSE(fs::exists(app.data_dir() / "trolvin.db-journal"));
}

TEST(InitDatabase, ProbeTableLeftByAnInterruptedStartIsDropped) {
    TestAppContext app;
    run_init(app);
    // Stands for a start that was stopped between creating its probe and dropping it. As long as
    // the name is taken, a plain CREATE of the same table fails.
    exec_on(app.db_path(), "CREATE VIRTUAL TABLE _fts5_test USING fts5(test)");
    auto out = run_init(app);
    EXPECT_FALSE(has_line(out.out, "⚠️  FTS5 not available (no such module: fts5), search will use LIKE fallback"));
    SQLite::Database db(app.db_path().string(), SQLite::OPEN_READONLY);
    EXPECT_FALSE(schema_object_exists(db, "table", "_fts5_test"));
    // FTS5 keeps its content in companion tables such as this one; they go only when the virtual
    // table itself is dropped.
    EXPECT_FALSE(schema_object_exists(db, "table", "_fts5_test_data"));
}

TEST(InitDatabase, OlderVersionIsBackedUpFirst) {
    TestAppContext app;
    run_init(app);
    exec_on(app.db_path(), "PRAGMA user_version = 3");
    auto out = run_init(app);
    expect_in_order(out.out, {"📊 DB Schema-Version: 3 (aktuell: 4)", "🔄 Migration erforderlich → Erstelle Auto-Backup",
                              "💾 Erstelle Backup (Grund: auto-migration)..."});
    std::vector<fs::path> backups;
    for (const auto& entry : fs::directory_iterator(app.data_dir() / "backups")) {
        if (trolvin::counts_as_backup(entry.path())) backups.push_back(entry.path());
    }
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(trolvin::read_backup_reason(backups[0]), "vor Migration");
    EXPECT_EQ(user_version(app.db_path()), 4);
}

TEST(InitDatabase, V1LayoutIsBroughtForwardAndBackFilledOnlyOnce) {
    TestAppContext app;
    {
        // SQLite creates a missing file but not a missing folder. The block closes the connection
        // before the start opens the file.
        fs::create_directories(app.data_dir());
        SQLite::Database db(app.db_path().string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec(kV1Layout);
    }
    auto out = run_init(app);
    // The v1 script sets no user_version, so it reads as 0; unlike the empty file, this one holds
    // data and must be backed up.
    expect_in_order(out.out, {"📊 DB Schema-Version: 0 (aktuell: 4)", "🔄 Migration erforderlich → Erstelle Auto-Backup",
                              "🔄 Migration v2: Creating Product + Variant tables...", "✅ Migration v2 complete",
                              "✅ DB initialisiert (Schema-Version: 4)"});
    {
        SQLite::Database db(app.db_path().string(), SQLite::OPEN_READWRITE);
        // The v1 row has a name_en but neither a name_de nor any colour name. All three colour
        // names are filled with 'Galaxy Black', while colors stays null.
        SQLite::Statement row(db, "SELECT color_name, color_name_en, color_name_de, colors FROM spools");
        ASSERT_TRUE(row.executeStep());
        EXPECT_EQ(row.getColumn(0).getString(), "Galaxy Black");
        EXPECT_EQ(row.getColumn(1).getString(), "Galaxy Black");
        EXPECT_EQ(row.getColumn(2).getString(), "Galaxy Black");
        EXPECT_TRUE(row.getColumn(3).isNull());
        const auto template_columns = column_names(db, "filament_templates_old");
        for (const char* added : {"color_name", "color", "is_system", "color_name_en", "color_name_de", "version",
                                  "is_customized", "deprecated", "sync_hash"}) {
            EXPECT_NE(std::find(template_columns.begin(), template_columns.end(), added), template_columns.end()) << added;
        }
        // The user empties the colour names afterwards; later starts must keep that.
        db.exec("UPDATE spools SET color_name = '', color_name_en = '', color_name_de = ''");
    }
    // The emptied names look much like names that were never filled. A start that filled in every
    // blank name would put 'Galaxy Black' back.
    run_init(app);
    SQLite::Database db(app.db_path().string(), SQLite::OPEN_READONLY);
    // In SQL, joining with a null gives null, so "||" shows that all three names are empty strings
    // and none has become null.
    EXPECT_EQ(db.execAndGet("SELECT color_name || '|' || color_name_en || '|' || color_name_de FROM spools").getString(), "||");
}

TEST(InitDatabase, UnreadableFileIsReportedAndEndsAtTheWorkConnection) {
    TestAppContext app;
    // These bytes carry no SQLite header, so reading the version fails. The start then assumes
    // that a migration is due and goes on, and the error that counts comes from the connection
    // meant to do the work.
    write_file(app.db_path(), std::string(8192, '\x5a'));
    std::expected<void, std::string> result;
    auto out = run_init(app, &result);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "file is not a database");
    EXPECT_TRUE(has_line(out.err, "⚠️ Konnte user_version nicht lesen: file is not a database → Migration annehmen"))
        << out.err;
    EXPECT_TRUE(has_line(out.out, "🔄 Migration erforderlich → Erstelle Auto-Backup"));
    EXPECT_FALSE(has_line(out.out, "✅ DB initialisiert (Schema-Version: 4)"));
}

TEST(InitDatabase, RelocationFailureEndsTheInitialisation) {
    TestAppContext app;
    app.roaming_error = "weg";
    std::expected<void, std::string> result;
    run_init(app, &result);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Konnte RoamingAppData Verzeichnis nicht finden: weg");
    // The relocation comes before the database is opened, so its failure must not leave a new file
    // behind.
    EXPECT_FALSE(fs::exists(app.db_path()));
}

TEST(InitDatabase, StartOfACurrentDatabaseTakesNoWriteLock) {
    TestAppContext app;
    run_init(app);
    run_init(app);
    // Another program in the middle of a write: a start that only finds its
    // work done must not wait for it, nor fail when the wait runs out.
    const auto result = init_beside_a_writer(app);
    EXPECT_TRUE(result) << result.error();
}

TEST(LayoutCheck, ACurrentFileIsSeenAsSuchAndEachMissingPieceIsNot) {
    const struct {
        const char* change;
        bool current;
    } cases[] = {
        {"SELECT 1", true},
        {"ALTER TABLE filament_variants DROP COLUMN colors", false},
        {"ALTER TABLE spools DROP COLUMN color_code", false},
        {"DROP TABLE filament_search", false},
        {"DROP TABLE seed_state", false},
        {"CREATE VIRTUAL TABLE _fts5_test USING fts5(test)", false},
        {"ALTER TABLE prints DROP COLUMN printer_id", false},
        {"DROP TABLE printer_jobs", false},
        {"ALTER TABLE printer_jobs DROP COLUMN context", false},
    };
    for (const auto& c : cases) {
        TestAppContext app;
        run_init(app);
        run_init(app);
        exec_on(app.db_path(), c.change);
        SQLite::Database db(app.db_path().string(), SQLite::OPEN_READONLY);
        EXPECT_EQ(trolvin::layout_is_current(db), c.current) << c.change;
    }
}

// A table the steps create but the layout check does not know would never be
// created in a file that was current before it existed.
TEST(LayoutCheck, EveryTableTheStepsCreateIsListed) {
    TestAppContext app;
    run_init(app);
    run_init(app);
    std::set<std::string> listed;
    // A set, so several entries for one table count once. The comparison runs one way: a listed
    // table that the steps do not create goes unnoticed.
    for (const auto& expected : trolvin::current_layout()) listed.emplace(expected.table);
    SQLite::Database db(app.db_path().string(), SQLite::OPEN_READONLY);
    // In LIKE an underscore matches any character, hence the escapes. The second pattern leaves
    // out the companion tables of filament_search but keeps filament_search itself, which has
    // nothing after the name.
    SQLite::Statement tables(db,
                             "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                             "AND name NOT LIKE 'filament\\_search\\_%' ESCAPE '\\' AND name <> 'filament_templates_old'");
    while (tables.executeStep()) {
        const std::string table = tables.getColumn(0).getString();
        EXPECT_TRUE(listed.contains(table)) << table << " is missing from current_layout()";
    }
}

bool holds(const fs::path& path, const trolvin::layout::ExpectedPiece& piece) {
    SQLite::Database db(path.string(), SQLite::OPEN_READONLY);
    SQLite::Statement query(db, piece.column.empty()
                                    ? "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = ?1"
                                    : "SELECT count(*) FROM pragma_table_info(?1) WHERE name = ?2");
    query.bind(1, std::string(piece.table));
    if (!piece.column.empty()) query.bind(2, std::string(piece.column));
    return query.executeStep() && query.getColumn(0).getInt() == 1;
}

// The layout check and the steps read the same lists: a file that was current
// before a table or column was added lacks just that piece, and the next start
// must see it missing and add it. Each piece of the additive steps is taken out
// of a current file in turn (those SQLite lets go of: not an indexed column).
TEST(LayoutCheck, EachPieceMissingFromACurrentFileIsAddedByTheNextStart) {
    namespace layout = trolvin::layout;
    std::vector<layout::ExpectedPiece> pieces;
    for (const auto& column : layout::kLegacyColumns) pieces.push_back({column.table, column.column});
    for (const auto& column : layout::kAddedColumns) pieces.push_back({column.table, column.column});
    for (const auto& table : layout::kAddedTables) pieces.push_back({table.name, {}});
    TestAppContext app;
    run_init(app);
    const fs::path current = app.db_path().string() + ".current";
    fs::copy_file(app.db_path(), current);
    std::set<std::string> restored;
    for (const auto& piece : pieces) {
        SCOPED_TRACE(std::string(piece.table) + " " + std::string(piece.column));
        fs::copy_file(current, app.db_path(), fs::copy_options::overwrite_existing);
        try {
            SQLite::Database db(app.db_path().string(), SQLite::OPEN_READWRITE);
            db.exec(piece.column.empty() ? "DROP TABLE " + std::string(piece.table)
                                         : "ALTER TABLE " + std::string(piece.table) + " DROP COLUMN " +
                                               std::string(piece.column));
        } catch (const SQLite::Exception&) {
            continue;
        }
        ASSERT_FALSE(holds(app.db_path(), piece));
        run_init(app);
        EXPECT_TRUE(holds(app.db_path(), piece));
        SQLite::Database db(app.db_path().string(), SQLite::OPEN_READONLY);
        EXPECT_TRUE(trolvin::layout_is_current(db));
        restored.emplace(std::string(piece.table) + "." + std::string(piece.column));
    }
    for (const auto& column : trolvin::layout::kAddedColumns) {
        EXPECT_TRUE(restored.contains(std::string(column.table) + "." + std::string(column.column))) << column.column;
    }
    for (const auto& table : trolvin::layout::kAddedTables) {
        EXPECT_TRUE(restored.contains(std::string(table.name) + ".")) << table.name;
    }
}

// The stamp a start writes holds for the schema it was written on and the
// layout it was checked against, nothing else: any change of the schema, by
// another program or by hand, and a stamp that is gone or names another
// layout, send the next start to the full check, which stamps the file again.
TEST(LayoutCheck, TheStampHoldsOnlyForTheSchemaAndLayoutItWasWrittenFor) {
    const struct {
        const char* change;
        bool holds;
    } cases[] = {
        {"SELECT 1", true},
        {"UPDATE seed_state SET value = value", true},
        {"CREATE TABLE another_programs_table (a)", false},
        {"CREATE INDEX another_programs_index ON spools(color_code)", false},
        {"ALTER TABLE spools DROP COLUMN color_code", false},
        {"DROP TABLE printer_jobs", false},
        {"CREATE VIRTUAL TABLE _fts5_test USING fts5(test)", false},
        {"DELETE FROM layout_stamp", false},
        {"UPDATE layout_stamp SET layout = 'another layout'", false},
        {"UPDATE layout_stamp SET schema_version = schema_version + 1", false},
        {"DROP TABLE layout_stamp", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        TestAppContext app;
        run_init(app);
        exec_on(app.db_path(), c.change);
        {
            SQLite::Database db(app.db_path().string(), SQLite::OPEN_READONLY);
            EXPECT_EQ(trolvin::layout_stamp_matches(db), c.holds);
        }
        run_init(app);
        SQLite::Database db(app.db_path().string(), SQLite::OPEN_READONLY);
        EXPECT_TRUE(trolvin::layout_stamp_matches(db));
        EXPECT_TRUE(trolvin::layout_is_current(db));
    }
}

// A program whose layout asks for one piece more does not take the stamp of
// this one's for its own.
TEST(LayoutCheck, TheStampOfAnotherLayoutDoesNotHold) {
    TestAppContext app;
    run_init(app);
    std::vector<trolvin::layout::ExpectedPiece> wider(trolvin::current_layout().begin(),
                                                      trolvin::current_layout().end());
    wider.push_back({"spools", "a_later_column"});
    SQLite::Database db(app.db_path().string(), SQLite::OPEN_READONLY);
    EXPECT_TRUE(trolvin::layout_stamp_matches(db));
    EXPECT_FALSE(trolvin::layout_stamp_matches(db, wider));
}

// Stamping a file again is worth no wait: while another program writes, the
// start checks in full and leaves the stamp to a later start.
TEST(InitDatabase, AStampIsNotWaitedForWhileAnotherProgramWrites) {
    TestAppContext app;
    run_init(app);
    exec_on(app.db_path(), "DELETE FROM layout_stamp");
    const auto result = init_beside_a_writer(app);
    EXPECT_TRUE(result) << result.error();
    {
        SQLite::Database db(app.db_path().string(), SQLite::OPEN_READONLY);
        EXPECT_FALSE(trolvin::layout_stamp_matches(db));
    }
    run_init(app);
    SQLite::Database db(app.db_path().string(), SQLite::OPEN_READONLY);
    EXPECT_TRUE(trolvin::layout_stamp_matches(db));
}
