// `trolvin call` killed with SIGKILL at random moments during an import and
// during a restore. Afterwards the inventory is whole and either the one before
// or the one after, and the file passes integrity_check.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "program_home.h"
#include "testing/fault_test_support.h"
#include "testing/test_support.h"

namespace fs = std::filesystem;

namespace trolvin::testing {
namespace {

constexpr char kStartUpDone[] = "✅ DB initialisiert (Schema-Version: 4)\n";
constexpr int kRounds = 8;

// `count` spools at `location`, written straight into the database.
void add_spools(const ProgramHome& home, int count, const std::string& location) {
    SQLite::Database db(home.db_path().string(), SQLite::OPEN_READWRITE);
    db.exec("BEGIN");
    SQLite::Statement insert(db, "INSERT INTO spools (manufacturer, name_en, material, color, color_name_en, "
                                 "color_name_de, diameter, weight_total, weight_empty, weight_remaining, location) "
                                 "VALUES ('Test Maker', 'PLA', 'PLA', '#000000', 'Black', 'Schwarz', 1.75, 1000, "
                                 "250, 500, ?)");
    for (int i = 0; i < count; ++i) {
        insert.bind(1, location);
        insert.exec();
        insert.reset();
    }
    db.exec("COMMIT");
}

// How many spools lie at each place: the whole state in one line.
std::string spools_by_location(const fs::path& db_file) {
    SQLite::Database db(db_file.string(), SQLite::OPEN_READWRITE);
    SQLite::Statement query(db, "SELECT location, count(*) FROM spools GROUP BY location ORDER BY location");
    std::string state;
    while (query.executeStep()) state += query.getColumn(0).getString() + "=" + query.getColumn(1).getString() + ";";
    return state;
}

// Runs `command` in homes made by `prepare`, killed at a random moment after
// the start-up; each time the state must be `before` or `after`. One
// undisturbed run measures how long the command takes and gives `after`.
template <typename Prepare>
void kill_at_random_moments(const std::string& command, const std::string& args, Prepare prepare) {
    std::string before;
    std::string after;
    std::chrono::steady_clock::duration duration{};
    {
        ProgramHome home;
        prepare(home);
        before = spools_by_location(home.db_path());
        auto child = home.start(command, args, true);
        ASSERT_TRUE(child) << child.error();
        ASSERT_TRUE(wait_for_line(*child, kStartUpDone));
        const auto began = std::chrono::steady_clock::now();
        child->read_output();
        const int status = child->wait();
        duration = std::chrono::steady_clock::now() - began;
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read_file(home.error_log());
        after = spools_by_location(home.db_path());
        ASSERT_NE(before, after);
    }

    const unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::int64_t> delay_us(
        0, std::chrono::duration_cast<std::chrono::microseconds>(duration).count() * 5 / 4);
    int old_state = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ProgramHome home;
        prepare(home);
        auto child = home.start(command, args, true);
        ASSERT_TRUE(child) << child.error();
        ASSERT_TRUE(wait_for_line(*child, kStartUpDone));
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
        ::kill(child->pid(), SIGKILL);
        child->wait();

        // Read first: a read-write connection rolls a journal left behind back.
        const std::string state = spools_by_location(home.db_path());
        EXPECT_TRUE(state == before || state == after) << state;
        EXPECT_EQ(integrity_check(home.db_path()), "ok");
        if (state == before) ++old_state;
    }
    EXPECT_GT(old_state, 0) << "no kill came before the change was committed";
}

TEST(FaultKillExchange, KilledDuringAnImportTheInventoryIsTheOldOrTheNewOne) {
    TempDir files;
    const fs::path import_file = files.path() / "neu.csv";
    {
        std::ofstream out(import_file, std::ios::binary);
        out << "manufacturer,name_en,type,color,color_name_en,color_name_de,diameter,weight_total,weight_empty,"
               "weight_remaining,location,in_stock_spools,in_stock_refills\r\n";
        for (int i = 0; i < 40000; ++i) out << "Import,PETG,PETG,#FFFFFF,White,Weiß,1.75,1000,200,800,Neu,1,0\r\n";
    }
    const std::string args = Json{{"path", import_file.string()}, {"dry_run", false}}.dump();
    kill_at_random_moments("import_spools", args, [](const ProgramHome& home) {
        ASSERT_TRUE(home.run("get_spools"));
        add_spools(home, 5, "Alt");
    });
}

TEST(FaultKillExchange, KilledDuringARestoreTheDatabaseIsTheOldOrTheRestoredOne) {
    // A backup of 40,000 spools, then an inventory of one: the restore brings the 40,000 back.
    ProgramHome source;
    ASSERT_TRUE(source.run("get_spools"));
    add_spools(source, 40000, "Gesichert");
    auto backup = source.run("create_manual_backup");
    ASSERT_TRUE(backup) << backup.error();
    const std::string name = backup->get<std::string>();
    const fs::path saved = source.data_dir() / "backups" / name;

    const std::string args = Json{{"file", name}}.dump();
    kill_at_random_moments("restore_backup", args, [&](const ProgramHome& home) {
        ASSERT_TRUE(home.run("get_spools"));
        add_spools(home, 1, "Jetzt");
        fs::create_directories(home.data_dir() / "backups");
        fs::copy_file(saved, home.data_dir() / "backups" / name);
    });
}

}  // namespace
}  // namespace trolvin::testing
