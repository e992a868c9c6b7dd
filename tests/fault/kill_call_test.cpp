// `trolvin call` killed with SIGKILL at random moments: during the conversion of
// a first-layout catalogue, during a run of saves and during backups; and a
// writer killed inside its transaction. The next start must complete, the file
// must be sound, every acknowledged save must be there, and every file that
// counts as a backup must be a sound database. Each test runs without a roaming
// database, with an older copy in the roaming folder, and with the roaming
// folder being the local one.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "program_home.h"
#include "core/json/json_strict.h"
#include "core/storage/data_dir.h"
#include "core/storage/schema.h"
#include "testing/fault_test_support.h"
#include "testing/test_support.h"

namespace fs = std::filesystem;

namespace trolvin::testing {
namespace {

// The time the conversion takes is the span the kills are aimed at, so fewer rows would make it
// harder to hit.
constexpr int kV1Templates = 6000;
constexpr int kV1Spools = 25;

// The template table as the first layout wrote it.
constexpr char kV1TemplateTable[] = R"(CREATE TABLE filament_templates (
    id INTEGER PRIMARY KEY AUTOINCREMENT, manufacturer TEXT NOT NULL, name TEXT NOT NULL,
    color_name TEXT NOT NULL DEFAULT '', color TEXT, material TEXT NOT NULL, diameter REAL NOT NULL,
    empty_weight INTEGER NOT NULL, initial_weight INTEGER NOT NULL, price REAL, product_code TEXT,
    is_system BOOLEAN NOT NULL DEFAULT 0, created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    UNIQUE(manufacturer, name, material, diameter)))";

// Builds the file in one transaction and sets user_version to 1 last; that number marks the layout
// the program has to convert from. Creates the parent folder if it is missing.
void write_v1_database(const fs::path& file) {
    fs::create_directories(file.parent_path());
    SQLite::Database db(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(schema::kCreateSpools);
    db.exec(kV1TemplateTable);
    db.exec("BEGIN");
    SQLite::Statement add_template(db, "INSERT INTO filament_templates (manufacturer, name, color_name, color, "
                                       "material, diameter, empty_weight, initial_weight) VALUES "
                                       "('Test Maker', ?, ?, ?, 'PLA', 1.75, 250, 1000)");
    // Row 45 becomes "Produkt 2 (Farbe 45)" with colour #00002D: twenty colours share a product,
    // 300 products in all. The number in the name keeps the UNIQUE constraint satisfied, and the
    // colour differs in every row, which expect_converted relies on.
    for (int i = 0; i < kV1Templates; ++i) {
        add_template.bind(1, "Produkt " + std::to_string(i / 20) + " (Farbe " + std::to_string(i) + ")");
        add_template.bind(2, "Farbe " + std::to_string(i));
        // Room for '#', six digits and the terminating zero.
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%06X", i);
        add_template.bind(3, hex);
        add_template.exec();
        add_template.reset();
    }
    SQLite::Statement add_spool(db, "INSERT INTO spools (manufacturer, name_en, material, color, diameter, "
                                    "weight_total, weight_empty, weight_remaining, location) VALUES "
                                    "('Test Maker', 'PLA', 'PLA', '#000000', 1.75, 1000, 250, 500, ?)");
    for (int i = 0; i < kV1Spools; ++i) {
        add_spool.bind(1, "Fach " + std::to_string(i));
        add_spool.exec();
        add_spool.reset();
    }
    db.exec("COMMIT");
    db.exec("PRAGMA user_version = 1");
}

// Everything the first layout held, in the current layout.
void expect_converted(const ProgramHome& home) {
    EXPECT_EQ(integrity_check(home.db_path()), "ok");
    EXPECT_EQ(query_int(home.db_path(), "PRAGMA user_version"), 4);
    // Each template had a colour of its own, so 6000 distinct colours mean that none was lost or
    // merged with another.
    EXPECT_EQ(query_int(home.db_path(), "SELECT COUNT(DISTINCT v.color_hex) FROM filament_variants v "
                                    "JOIN filament_products p ON p.id = v.product_id WHERE p.manufacturer = 'Test Maker'"),
              kV1Templates);
    // The conversion keeps the old table under a new name, with all its rows.
    EXPECT_EQ(query_int(home.db_path(), "SELECT COUNT(*) FROM filament_templates_old"), kV1Templates);
    EXPECT_EQ(query_int(home.db_path(), "SELECT COUNT(*) FROM spools"), kV1Spools);
}

// The tests time their kills by these log lines, so a change of wording in the program has to be
// followed here.
constexpr char kConversionBegins[] = "🔄 Migration v2: Creating Product + Variant tables...\n";
constexpr char kConversionEnds[] = "✅ Migration v2 complete\n";
constexpr char kStartUpDone[] = "✅ DB initialisiert (Schema-Version: 4)\n";

// An earlier version's database: the layout, and nothing in it.
void write_empty_database(const fs::path& file) {
    // Creates the file but no folder, unlike write_v1_database, so the parent has to exist.
    // user_version stays 0.
    SQLite::Database db(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(schema::kCreateSpools);
}

class FaultKillTest : public ::testing::TestWithParam<RoamingLayout> {};

// GoogleTest takes only letters, digits and underscores in these names, and no name twice.
INSTANTIATE_TEST_SUITE_P(Roaming, FaultKillTest,
                         ::testing::Values(RoamingLayout::none, RoamingLayout::older_copy, RoamingLayout::same_folder),
                         [](const auto& info) { return layout_name(info.param); });

// Times one full conversion, then kills the program in eight fresh homes at random points of about
// that span. After each kill an ordinary start has to finish the work and pass the same checks as
// the undisturbed one. Both originals are built once and copied, so every round begins from the
// same state.
TEST_P(FaultKillTest, KilledDuringTemplateConversionTheNextStartCompletes) {
    TempDir originals;
    const fs::path v1 = originals.path() / "v1.db";
    write_v1_database(v1);
    const fs::path older = originals.path() / "older.db";
    write_empty_database(older);

    // One undisturbed start shows how long the conversion takes; the kills fall into that span.
    std::chrono::steady_clock::duration conversion{};
    {
        ProgramHome home(GetParam());
        fs::create_directories(home.data_dir());
        fs::copy_file(v1, home.db_path());
        home.leave_roaming_copy(older);
        auto child = home.start("get_spools", "{}", true);
        ASSERT_TRUE(child) << child.error();
        ASSERT_TRUE(wait_for_line(*child, kConversionBegins));
        // The clock runs from the arrival of the first line to the arrival of the last, the same
        // starting point the kills below count from.
        const auto began = std::chrono::steady_clock::now();
        ASSERT_TRUE(wait_for_line(*child, kConversionEnds));
        conversion = std::chrono::steady_clock::now() - began;
        child->read_output();
        const int status = child->wait();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        expect_converted(home);
    }

    // A failure prints the seed, from which the same delays can be drawn again.
    const unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // A quarter longer than measured: a conversion of 400 ms gives delays from 0 to 500 ms, so
    // kills can also fall just after the commit.
    std::uniform_int_distribution<std::int64_t> delay_us(
        0, std::chrono::duration_cast<std::chrono::microseconds>(conversion).count() * 5 / 4);
    int interrupted = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ProgramHome home(GetParam());
        fs::create_directories(home.data_dir());
        fs::copy_file(v1, home.db_path());
        home.leave_roaming_copy(older);

        auto child = home.start("get_custom_templates", "{}", true);
        ASSERT_TRUE(child) << child.error();
        ASSERT_TRUE(wait_for_line(*child, kConversionBegins));
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
        ::kill(child->pid(), SIGKILL);
        // The status is not checked, because a late kill may find the program already finished.
        // Waiting also makes sure that it is gone before its files are looked at.
        child->wait();
        // A hot journal means the kill came inside the conversion's transaction; without one,
        // the old table, renamed in that transaction, shows whether it was committed.
        std::error_code ec;
        const fs::path journal = companion_path(home.db_path(), "db-journal");
        // The journal has to be looked at first: opening the database for the query may roll it
        // back and delete it, and the trace of the interruption would be gone. An empty journal
        // does not count.
        if ((fs::exists(journal, ec) && fs::file_size(journal, ec) > 0) ||
            query_int(home.db_path(), "SELECT COUNT(*) FROM sqlite_master WHERE name = 'filament_templates'") == 1) {
            ++interrupted;
        }

        // This is the start that has to recover: it meets the file as the kill left it and must
        // answer with all the spools.
        auto answer = home.run("get_spools");
        ASSERT_TRUE(answer) << answer.error();
        EXPECT_EQ(answer->size(), static_cast<std::size_t>(kV1Spools));
        expect_converted(home);
    }
    // If every kill had come after the commit, the rounds would have passed without testing an
    // interrupted conversion.
    EXPECT_GT(interrupted, 0) << "no kill came before the conversion was committed";
}

// Only the location differs between spools, so the tests use it to tell them apart.
Json spool_at(const std::string& location) {
    return Json{{"manufacturer", "Test Maker"}, {"name_en", "PLA"},     {"type", "PLA"},
                {"color", "#000000"},           {"color_name_en", ""}, {"color_name_de", ""},
                {"diameter", 1.75},             {"weight_total", 1000}, {"weight_empty", 250},
                {"weight_remaining", 500},      {"location", location}, {"in_stock_spools", 1},
                {"in_stock_refills", 0}};
}

// Asks the program itself, so each call is also a new start on the file. A set makes the order of
// the answer irrelevant. If the call fails, the failure is recorded and the set is empty.
std::set<std::string> listed_locations(const ProgramHome& home) {
    auto listed = home.run("get_spools");
    EXPECT_TRUE(listed) << listed.error();
    std::set<std::string> present;
    if (listed) {
        for (const Json& spool : *listed) present.insert(spool["location"].get<std::string>());
    }
    return present;
}

// Forty saves in turn: the even ones run to their end and must be found later, the odd ones are
// killed near the save. Each new start therefore meets what the kill before it left behind.
TEST_P(FaultKillTest, KilledDuringSavesEveryAcknowledgedSaveRemains) {
    ProgramHome home(GetParam());
    auto first = home.run("save_spool", Json{{"spool", spool_at("vor der Kopie")}}.dump());
    ASSERT_TRUE(first) << first.error();
    // The copy is made when only this spool exists. A start that took it in place of the local
    // file would lose the later saves, and the comparison at the end would show it.
    home.leave_roaming_copy(home.db_path());

    const unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Microseconds, so a kill comes at most about 3 ms after the start-up line was seen.
    std::uniform_int_distribution<int> delay_us(0, 3000);
    std::set<std::string> acknowledged = {"vor der Kopie"};
    int killed = 0;
    for (int i = 0; i < 40; ++i) {
        const std::string location = "Fach " + std::to_string(i);
        auto child = home.start("save_spool", Json{{"spool", spool_at(location)}}.dump(), i % 2 == 1);
        ASSERT_TRUE(child) << child.error();
        if (i % 2 == 1) {
            // Killed soon after the start-up, around the save itself. Whether it got
            // its answer out first or not, it counts as unacknowledged.
            ASSERT_TRUE(wait_for_line(*child, kStartUpDone));
            std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
            ::kill(child->pid(), SIGKILL);
            // Counts only programs the signal really ended; one that finished its save first has
            // exited normally.
            if (WIFSIGNALED(child->wait())) ++killed;
        } else {
            const std::string out = child->read_output();
            const int status = child->wait();
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read_file(home.error_log());
            // A save counts as acknowledged only when the program exited with 0 and its answer is
            // readable JSON.
            ASSERT_TRUE(parse_json_strict(out)) << out;
            acknowledged.insert(location);
        }
    }

    // The last save, number 39, is a killed one, so this start still has a kill to recover from.
    const std::set<std::string> present = listed_locations(home);
    // Only the acknowledged ones are required. A killed save may have been committed before the
    // signal, so further locations are allowed.
    for (const std::string& location : acknowledged) EXPECT_TRUE(present.contains(location)) << location;
    EXPECT_EQ(integrity_check(home.db_path()), "ok");
    EXPECT_GT(killed, 0) << "no save ended with the kill";
}

// Here the database is hit by a foreign writer rather than by a killed save. Every save before it
// was acknowledged, so the expected state is known exactly.
TEST_P(FaultKillTest, WriterKilledInsideItsTransactionCostsNoStoredSpool) {
    ProgramHome home(GetParam());
    auto first = home.run("save_spool", Json{{"spool", spool_at("vor der Kopie")}}.dump());
    ASSERT_TRUE(first) << first.error();
    home.leave_roaming_copy(home.db_path());
    std::set<std::string> saved = {"vor der Kopie"};
    for (int i = 0; i < 5; ++i) {
        const std::string location = "Fach " + std::to_string(i);
        auto answer = home.run("save_spool", Json{{"spool", spool_at(location)}}.dump());
        ASSERT_TRUE(answer) << answer.error();
        saved.insert(location);
    }

    // A second program changes every spool and is killed before it commits.
    auto killed = kill_a_writer_mid_transaction(home.db_path());
    ASSERT_TRUE(killed) << killed.error();

    // The program has to undo the unfinished transaction on this start. The sets must be equal,
    // not merely overlap: nothing may be missing and nothing added.
    EXPECT_EQ(listed_locations(home), saved);
    EXPECT_EQ(integrity_check(home.db_path()), "ok");
}

constexpr char kBackupBegins[] = "💾 Erstelle Backup (Grund: manuell)...\n";
// Also the number of rows each backup must hold, so that a sound but incomplete copy fails as
// well.
constexpr int kBallastRows = 10000;

// What pruning counts as a backup, each checked on its own.
void expect_every_backup_sound(const ProgramHome& home) {
    std::error_code ec;
    // With the error code a missing folder gives an empty loop instead of an exception.
    for (const auto& entry : fs::directory_iterator(home.data_dir() / "backups", ec)) {
        const std::string name = entry.path().filename().string();
        // Unfinished files are passed over: a name ending in .partial does not have the extension
        // .db.
        if (!name.starts_with("trolvin_") || entry.path().extension() != ".db") continue;
        const std::string check = integrity_check(entry.path());
        EXPECT_EQ(check, "ok") << name;
        // In a broken file the count would say nothing more, and the query itself might fail.
        if (check == "ok") {
            EXPECT_EQ(query_int(entry.path(), "SELECT COUNT(*) FROM ballast"), kBallastRows) << name;
        }
    }
}

// Times one backup of an enlarged database, then kills eight more at random points of that span.
// After every kill all finished backups are checked, the earlier ones included, and a last
// undisturbed backup must leave no partial file.
TEST_P(FaultKillTest, KilledDuringBackupsLeavesNoBrokenBackup) {
    ProgramHome home(GetParam());
    auto first = home.run("save_spool", Json{{"spool", spool_at("vor der Kopie")}}.dump());
    ASSERT_TRUE(first) << first.error();
    home.leave_roaming_copy(home.db_path());
    {
        // About 40 MB, so that a copy takes a while.
        SQLite::Database db(home.db_path().string(), SQLite::OPEN_READWRITE);
        db.exec("CREATE TABLE ballast(id INTEGER PRIMARY KEY, data BLOB)");
        // One transaction for all the rows; otherwise each insert would be a commit of its own and
        // the preparation would take far longer.
        db.exec("BEGIN");
        SQLite::Statement insert(db, "INSERT INTO ballast(data) VALUES (randomblob(4000))");
        for (int i = 0; i < kBallastRows; ++i) {
            insert.exec();
            insert.reset();
        }
        db.exec("COMMIT");
    }

    // One undisturbed backup shows how long a backup takes; the kills fall into that span.
    std::chrono::steady_clock::duration backup{};
    {
        auto child = home.start("create_manual_backup", "{}", true);
        ASSERT_TRUE(child) << child.error();
        ASSERT_TRUE(wait_for_line(*child, kBackupBegins));
        const auto began = std::chrono::steady_clock::now();
        // There is no closing line to wait for here, so the end of the output marks the end of the
        // backup.
        child->read_output();
        backup = std::chrono::steady_clock::now() - began;
        const int status = child->wait();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }

    const unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    // The delays end at the measured time, without the extra quarter of the conversion test, so
    // that most kills can find the backup still running.
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::int64_t> delay_us(
        0, std::chrono::duration_cast<std::chrono::microseconds>(backup).count());
    int killed = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        auto child = home.start("create_manual_backup", "{}", true);
        ASSERT_TRUE(child) << child.error();
        ASSERT_TRUE(wait_for_line(*child, kBackupBegins));
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
        ::kill(child->pid(), SIGKILL);
        if (WIFSIGNALED(child->wait())) ++killed;
        // Checked before the program runs again, so no later start has had a chance to tidy up
        // after the kill.
        expect_every_backup_sound(home);
        // The next backups start a second later, under a name of their own.
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    }
    EXPECT_GT(killed, 0) << "no backup ended with the kill";

    // The next backup clears what the killed ones left, and the database is as it was.
    auto made = home.run("create_manual_backup");
    ASSERT_TRUE(made) << made.error();
    expect_every_backup_sound(home);
    // No error code this time: after a successful backup the folder has to exist, and an exception
    // would fail the test.
    for (const auto& entry : fs::directory_iterator(home.data_dir() / "backups")) {
        EXPECT_EQ(entry.path().filename().string().find(".partial"), std::string::npos) << entry.path();
    }
    EXPECT_EQ(integrity_check(home.db_path()), "ok");
    // Backups only read the inventory, so the single spool saved at the beginning must still be
    // the only one.
    EXPECT_EQ(listed_locations(home), std::set<std::string>{"vor der Kopie"});
}

}  // namespace
}  // namespace trolvin::testing
