// Backups taken while other connections write, and backups that were cut off:
// a file that counts as a backup is always a sound database.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/storage/backup.h"
#include "core/storage/data_dir.h"
#include "platform/file_claim.h"
#include "testing/test_support.h"

namespace fs = std::filesystem;

namespace trolvin::testing {
namespace {

// Takes backups while three threads rewrite the database, then takes one in a folder that holds
// leftovers, and judges the results by opening the copies or listing the folder. A Writer
// transaction replaces rows without changing their number, so a copy with a count other than kRows
// has caught a transaction half way. The two check functions turn exceptions into values, so an
// unreadable copy fails a comparison instead of ending the test.
constexpr int kRows = 2000;

// Gives "ok" for a sound file, otherwise the first problem SQLite reports or the text of the
// exception.
std::string quick_check(const fs::path& file) {
    try {
        SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
        return db.execAndGet("PRAGMA quick_check").getString();
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::int64_t row_count(const fs::path& file) {
    try {
        SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
        return db.execAndGet("SELECT COUNT(*) FROM ballast").getInt64();
    } catch (const std::exception&) {
        // No real count is negative, so a failed read cannot be mistaken for an empty table.
        return -1;
    }
}

// Rows of varying size, so that every rewrite moves pages, overflow chains and the free list.
void make_database(const fs::path& file) {
    fs::create_directories(file.parent_path());
    SQLite::Database db(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("CREATE TABLE ballast(id INTEGER PRIMARY KEY, data BLOB)");
    db.exec("BEGIN");
    SQLite::Statement insert(db, "INSERT INTO ballast(id, data) VALUES (?1, randomblob(?2))");
    for (int id = 1; id <= kRows; ++id) {
        insert.bind(1, id);
        // Sizes lie between 100 and 6099 bytes: id 1 gives 137, id 162 gives 6094, and id 163
        // wraps round to 131. The larger ones do not fit a page of SQLite's default 4096 bytes and
        // need overflow pages.
        insert.bind(2, 100 + (id * 37) % 6000);
        insert.exec();
        // SQLite refuses new bindings on a statement that has been stepped and not reset.
        insert.reset();
    }
    db.exec("COMMIT");
}

// Keeps replacing random rows (same count, new sizes) until told to stop.
class Writer {
public:
    // The lambda takes its own copies of file and seed, as the thread outlives the constructor's
    // arguments.
    Writer(const fs::path& file, unsigned seed) : thread_([this, file, seed] { run(file, seed); }) {}
    // The flag must be set before the join, or the loop would never end. The join waits for the
    // current transaction, and without it the destruction of a running std::thread would terminate
    // the process.
    ~Writer() {
        stop_ = true;
        thread_.join();
    }
    int commits() const { return commits_; }

private:
    void run(const fs::path& file, unsigned seed) {
        SQLite::Database db(file.string(), SQLite::OPEN_READWRITE, 5000);
        db.exec("PRAGMA synchronous = OFF");  // many commits; their durability is not what is tested
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> id(1, kRows);
        std::uniform_int_distribution<int> size(50, 9000);
        while (!stop_) {
            try {
                // Takes the write lock at once, so the writers queue here, for up to the 5000 ms
                // given above, rather than fail half way through their changes.
                db.exec("BEGIN IMMEDIATE");
                for (int i = 0; i < 20; ++i) {
                    const std::string row = std::to_string(id(random));
                    // Delete and insert use the same id, so the count is unchanged at the commit
                    // even if an id is drawn twice.
                    db.exec("DELETE FROM ballast WHERE id = " + row);
                    db.exec("INSERT INTO ballast(id, data) VALUES (" + row + ", randomblob(" +
                            std::to_string(size(random)) + "))");
                }
                db.exec("COMMIT");
                ++commits_;
            } catch (const std::exception&) {
                // If BEGIN itself failed there is no transaction and ROLLBACK throws too; an
                // exception leaving the thread would end the process. After a later failure the
                // rollback is needed, or the next BEGIN would be refused.
                try {
                    db.exec("ROLLBACK");
                } catch (const std::exception&) {
                }
            }
        }
    }

    std::atomic<bool> stop_ = false;
    std::atomic<int> commits_ = 0;
    // Declared last because members are initialised in this order: the thread reads stop_ and
    // commits_ as soon as it starts.
    std::thread thread_;
};

std::set<std::string> folder_names(const fs::path& dir) {
    std::set<std::string> names;
    // Each backup's reason file goes with it; backup_restore_test follows those.
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".reason") names.insert(entry.path().filename().string());
    }
    return names;
}

TEST(FaultTornBackupTest, BackupsTakenWhileOthersWriteAreSound) {
    TestAppContext app;
    make_database(app.db_path());
    const std::time_t start = std::time(nullptr);
    std::vector<std::string> names;
    {
        // The writers live only in this block; their destructors join them, so the final check
        // sees a file at rest.
        Writer first(app.db_path(), 1);
        Writer second(app.db_path(), 2);
        Writer third(app.db_path(), 3);
        for (int i = 0; i < 8; ++i) {
            std::expected<std::string, std::string> name;
            // A step of one second per round gives each backup a name of its own, as the names
            // carry the time down to the second.
            capture_output([&] { name = create_backup(app, "manuell", start + i); });
            ASSERT_TRUE(name) << name.error();
            // Each copy is checked in its own round, since later backups prune the oldest ones.
            const fs::path copy = app.data_dir() / "backups" / *name;
            EXPECT_EQ(quick_check(copy), "ok") << *name;
            EXPECT_EQ(row_count(copy), kRows) << *name;
            names.push_back(*name);
        }
        EXPECT_GT(first.commits() + second.commits() + third.commits(), 8) << "the writers hardly wrote";
    }
    EXPECT_EQ(quick_check(app.db_path()), "ok");
}

TEST(FaultTornBackupTest, LeftoversOfACutOffBackupAreRemovedAndNeverCount) {
    TestAppContext app;
    make_database(app.db_path());
    const fs::path dir = app.data_dir() / "backups";
    // Five sound backups, and what a backup killed while writing left behind: a
    // copy under its temporary name (with SQLite's journal beside it).
    const std::time_t start = std::time(nullptr) - 3600;
    // The times lie an hour back and one second apart, so the backup taken below at start + 10 is
    // the newest.
    for (int i = 0; i < 5; ++i) {
        capture_output([&] { ASSERT_TRUE(create_backup(app, "manuell", start + i)); });
    }
    const std::set<std::string> sound = folder_names(dir);
    ASSERT_EQ(sound.size(), 5u);
    const std::string partial = "trolvin_2999-01-01_000000.db.partial-99999";
    // The cut keeps the header and a small part of the pages, so the file begins like a database
    // but is not whole.
    write_file(dir / partial, read_file(app.db_path()).substr(0, 8192));
    write_file(dir / (partial + "-journal"), "journal");
    // And a copy that another program is writing right now, which must stay.
    const std::string in_progress = "trolvin_2999-01-01_000000.db.partial-12345";
    // The claim is held until the test ends. It is what sets this copy apart from the abandoned
    // one, whose name has the same form.
    auto claim = platform::FileClaim::create(dir / in_progress);
    ASSERT_TRUE(claim) << claim.error().message();
    write_file(dir / (in_progress + "-wal"), "wal");

    std::expected<std::string, std::string> name;
    capture_output([&] { name = create_backup(app, "manuell", start + 10); });
    ASSERT_TRUE(name) << name.error();

    // Names sort by time, so leaving out the first drops the oldest. Four old backups, the new one
    // and the two files in progress make seven names.
    std::set<std::string> expected(std::next(sound.begin()), sound.end());
    expected.insert(*name);
    expected.insert(in_progress);
    expected.insert(in_progress + "-wal");
    EXPECT_EQ(folder_names(dir), expected) << "the leftovers are gone and only the oldest sound backup was pruned";
}

}  // namespace
}  // namespace trolvin::testing
