/*
 * Covers where the database lives, how an older one is brought over from the roaming folder and
 * how connections to it behave. The data directory is made on demand below the local folder, and
 * the other paths are derived from it. The move copies the roaming database only if the local file
 * is missing or holds no user tables, so it can run again and again without harm to local data.
 * The connection tests then check the work connection and the read-only one for inspection,
 * including what happens when a lock is held elsewhere.
 */
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "core/storage/data_dir.h"
#include "testing/test_support.h"

namespace fs = std::filesystem;
using trolvin::testing::capture_output;
using trolvin::testing::read_file;
using trolvin::testing::TestAppContext;
using trolvin::testing::write_file;

namespace {

// A roaming database in WAL mode whose last row lives only in the -wal file.
void make_roaming_wal_db(const fs::path& file) {
    // The helper leaves the insert in the log, so a copy that ignores the log would arrive without
    // the row.
    trolvin::testing::write_wal_only_database(
        file, "CREATE TABLE spools(id INTEGER PRIMARY KEY, name TEXT); INSERT INTO spools(name) VALUES ('roaming');");
}

void make_db_with_table(const fs::path& file, const char* sql) {
    // SQLite creates a missing database file but not its folders. The connection closes on return,
    // so no lock from here disturbs the code under test.
    fs::create_directories(file.parent_path());
    SQLite::Database db(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(sql);
}

int count_rows(const fs::path& file, const char* table) {
    // Opened read-only, a missing file throws here instead of being created empty. The table name
    // is joined into the SQL because names cannot be bound as parameters, so pass literals.
    SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
    return db.execAndGet(std::string("SELECT COUNT(*) FROM ") + table).getInt();
}

}  // namespace

TEST(DataDir, IsCreatedBelowTheLocalFolderOnFirstUse) {
    TestAppContext app;
    auto dir = trolvin::get_data_dir(app);
    ASSERT_TRUE(dir) << dir.error();
    EXPECT_EQ(*dir, app.data_dir());
    EXPECT_TRUE(fs::is_directory(app.data_dir()));
    auto db = trolvin::get_db_path(app);
    ASSERT_TRUE(db);
    EXPECT_EQ(*db, app.db_path());
    // SQLite creates the file on the first write connection, so computing the path must leave the
    // disk alone.
    EXPECT_FALSE(fs::exists(app.db_path())) << "the path alone creates no file";
}

TEST(DataDir, WebViewFolderLiesInTheDataDirectoryAndWhatIsThereStays) {
    TestAppContext app;
    auto folder = trolvin::prepare_webview_data_dir(app);
    ASSERT_TRUE(folder) << folder.error();
    EXPECT_EQ(*folder, app.data_dir() / "WebView2");
    EXPECT_TRUE(fs::is_directory(*folder));

    // Something else in its place is left to the web view, not replaced.
    TestAppContext other;
    write_file(other.data_dir() / "WebView2", "not a folder");
    auto taken = trolvin::prepare_webview_data_dir(other);
    // The call succeeds although the name is taken by a file, so success here does not prove that
    // a folder exists.
    ASSERT_TRUE(taken) << taken.error();
    EXPECT_EQ(read_file(other.data_dir() / "WebView2"), "not a folder");

    TestAppContext without_folder;
    without_folder.local_error = "kein Ordner";
    EXPECT_FALSE(trolvin::prepare_webview_data_dir(without_folder));
}

TEST(DataDir, PlatformAndFileSystemFailuresHaveTheirTexts) {
    TestAppContext no_local;
    no_local.local_error = "kaputt";
    EXPECT_EQ(trolvin::get_data_dir(no_local).error(), "Konnte LocalAppData Verzeichnis nicht finden: kaputt");
    // Opening a connection needs the data directory first and passes its error on unchanged.
    EXPECT_EQ(trolvin::connect_db(no_local).error(), "Konnte LocalAppData Verzeichnis nicht finden: kaputt");

    TestAppContext blocked;
    // A file now sits where the parent folder belongs, so creating the data directory below it has
    // to fail.
    write_file(blocked.local_dir(), "a file where the folder should be");
    EXPECT_TRUE(trolvin::get_data_dir(blocked).error().starts_with("Konnte AppData Verzeichnis nicht erstellen: "));

    TestAppContext no_roaming;
    // The local lookup still works in this app, so the error can come from the roaming side alone.
    no_roaming.roaming_error = "weg";
    EXPECT_EQ(trolvin::migrate_roaming_to_local(no_roaming).error(),
              "Konnte RoamingAppData Verzeichnis nicht finden: weg");
}

TEST(RelocationCheck, WithNeitherDatabaseMovesNothingAndPrintsNothing) {
    TestAppContext app;
    auto out = capture_output([&] { ASSERT_TRUE(trolvin::migrate_roaming_to_local(app)); });
    EXPECT_EQ(out.out, "");
    EXPECT_EQ(out.err, "");
    EXPECT_TRUE(fs::is_directory(app.data_dir()));
    // The roaming folder is created as well, even though there is nothing to copy from it.
    EXPECT_TRUE(fs::is_directory(app.roaming_dir() / "Trolvin"));
    EXPECT_FALSE(fs::exists(app.db_path()));
}

TEST(RelocationCheck, CopiesAWalRoamingDatabaseWithItsCheckpointOnce) {
    TestAppContext app;
    const fs::path roaming = app.roaming_dir() / "Trolvin" / "trolvin.db";
    make_roaming_wal_db(roaming);
    // Without this check an empty log would let the test pass while proving nothing about the
    // logged row.
    ASSERT_GT(fs::file_size(trolvin::companion_path(roaming, "db-wal")), 0u);

    auto out = capture_output([&] { ASSERT_TRUE(trolvin::migrate_roaming_to_local(app)); });
    EXPECT_EQ(out.out, "🔄 Roaming → Local DB Migration: " + roaming.string() + " → " + app.db_path().string() +
                           "\n✅ Roaming DB nach Local kopiert.\n");
    EXPECT_EQ(count_rows(app.db_path(), "spools"), 1);
    EXPECT_TRUE(fs::exists(roaming)) << "the roaming database stays where it is";

    // The local file now has a user table, so the second run finds nothing to do and stays silent.
    auto second = capture_output([&] { ASSERT_TRUE(trolvin::migrate_roaming_to_local(app)); });
    EXPECT_EQ(second.out, "");
}

TEST(RelocationCheck, ReplacesOnlyALocalFileWithoutUserTables) {
    // How the local file is made before the move, and whether the roaming database must take its
    // place.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make_local;
        bool replaced;
    };
    const std::vector<Case> cases = {
        {"zero bytes", [](const fs::path& p) { write_file(p, ""); }, true},
        {"only sqlite_sequence",
         [](const fs::path& p) {
             // AUTOINCREMENT makes SQLite create its internal sqlite_sequence table, which stays
             // behind after t is dropped. The file is then not empty in bytes but has no table of
             // the user's, so it may be replaced.
             make_db_with_table(p, "CREATE TABLE t(id INTEGER PRIMARY KEY AUTOINCREMENT); INSERT INTO t DEFAULT VALUES;"
                                   "DROP TABLE t;");
         },
         true},
        {"not a database", [](const fs::path& p) { write_file(p, std::string(4096, 'x')); }, true},
        {"a user table", [](const fs::path& p) { make_db_with_table(p, "CREATE TABLE mine(x)"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestAppContext app;
        make_db_with_table(app.roaming_dir() / "Trolvin" / "trolvin.db", "CREATE TABLE spools(x); INSERT INTO spools VALUES (1);");
        c.make_local(app.db_path());
        capture_output([&] { ASSERT_TRUE(trolvin::migrate_roaming_to_local(app)); });
        SQLite::Database db(app.db_path().string(), SQLite::OPEN_READONLY);
        // Only the roaming database has a spools table, so finding it shows which of the two files
        // is in place. In the last case the local file has the table "mine" and must survive.
        EXPECT_EQ(db.tableExists("spools"), c.replaced);
    }
}

TEST(RelocationCheck, UnreadableLocalFileIsLeftAlone) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    TestAppContext app;
    make_db_with_table(app.roaming_dir() / "Trolvin" / "trolvin.db", "CREATE TABLE spools(x)");
    write_file(app.db_path(), "secret");
    // A file that cannot be opened says nothing about its content, so it must not be treated as
    // empty. The move still reports success and leaves the decision to a later run.
    fs::permissions(app.db_path(), fs::perms::none);
    ASSERT_TRUE(trolvin::migrate_roaming_to_local(app));
    // The rights have to come back before the content can be read for the comparison.
    fs::permissions(app.db_path(), fs::perms::owner_all);
    EXPECT_EQ(read_file(app.db_path()), "secret");
}

TEST(RelocationCheck, AFailedCopyReportsAndIsRetriedNextTime) {
    TestAppContext app;
    const fs::path roaming = app.roaming_dir() / "Trolvin" / "trolvin.db";
    // A folder in the roaming database's place cannot be copied as a file.
    fs::create_directories(roaming);
    // A default expected<void> means success, so the check below fails unless the call really
    // assigned an error.
    std::expected<void, std::string> result;
    capture_output([&] { result = trolvin::migrate_roaming_to_local(app); });
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().starts_with("Roaming→Local Copy (DB) fehlgeschlagen: ")) << result.error();
    // A half-made local file could affect the next run, so nothing may be left at the local path.
    EXPECT_FALSE(fs::exists(app.db_path()));

    // The folder is empty, which std::filesystem::remove requires, and it has to go before SQLite
    // can create a file by that name.
    fs::remove(roaming);
    make_db_with_table(roaming, "CREATE TABLE spools(x)");
    capture_output([&] { ASSERT_TRUE(trolvin::migrate_roaming_to_local(app)); });
    EXPECT_TRUE(fs::exists(app.db_path()));
}

TEST(Connections, WorkConnectionEnforcesForeignKeysAndWaitsForLocks) {
    TestAppContext app;
    auto db = trolvin::connect_db(app);
    ASSERT_TRUE(db) << db.error();
    // SQLite keeps this setting per connection and usually starts with it off, so it must be set
    // each time a connection is opened.
    EXPECT_EQ(db->execAndGet("PRAGMA foreign_keys").getInt(), 1);
    // In milliseconds: a blocked statement keeps trying for five seconds before it gives up.
    EXPECT_EQ(db->execAndGet("PRAGMA busy_timeout").getInt(), 5000);
    db->exec("CREATE TABLE parent(id INTEGER PRIMARY KEY); CREATE TABLE child(p INTEGER REFERENCES parent(id));");
    // No parent row has the id 42, so the insert is refused.
    EXPECT_THROW(db->exec("INSERT INTO child VALUES (42)"), SQLite::Exception);

    auto inspection = trolvin::open_for_inspection(app.db_path());
    ASSERT_TRUE(inspection);
    EXPECT_EQ(inspection->execAndGet("PRAGMA busy_timeout").getInt(), 5000);
    // The row itself would be valid; it fails because this connection may only read.
    EXPECT_THROW(inspection->exec("INSERT INTO parent VALUES (1)"), SQLite::Exception);

    EXPECT_FALSE(trolvin::open_for_inspection(app.data_dir() / "missing.db"))
        << "inspection never creates a file";
    EXPECT_FALSE(fs::exists(app.data_dir() / "missing.db"));
}

TEST(Connections, ALockHeldElsewhereEndsInTheBusyErrorAndLosesNothing) {
    TestAppContext app;
    {
        auto db = trolvin::connect_db(app);
        ASSERT_TRUE(db);
        db->exec("CREATE TABLE spools(id INTEGER PRIMARY KEY, name TEXT); INSERT INTO spools(name) VALUES ('kept');");
    }
    // The block above has closed its connection, so this one gets the exclusive lock without
    // waiting.
    SQLite::Database holder(app.db_path().string(), SQLite::OPEN_READWRITE);
    holder.exec("BEGIN EXCLUSIVE");

    auto db = trolvin::connect_db(app);
    // Opening succeeds in spite of the lock, and the error arises with the first statement that
    // needs the file.
    ASSERT_TRUE(db);
    try {
        // The lock is held by this same thread, so it cannot be released during the wait and the
        // full busy timeout passes here.
        db->exec("INSERT INTO spools(name) VALUES ('blocked')");
        FAIL() << "the write went through a held lock";
    } catch (const SQLite::Exception& e) {
        EXPECT_EQ(e.getErrorCode(), SQLITE_BUSY);
        EXPECT_STREQ(e.what(), "database is locked");
    }
    holder.exec("COMMIT");

    // The connection that got the error is used again without being reopened, so a busy error must
    // not leave it unusable.
    db->exec("INSERT INTO spools(name) VALUES ('after')");
    EXPECT_EQ(db->execAndGet("PRAGMA integrity_check").getString(), "ok");
    // The missing name "blocked" shows that the refused insert was not carried out later.
    EXPECT_EQ(db->execAndGet("SELECT group_concat(name, ',') FROM spools ORDER BY id").getString(), "kept,after");
}
