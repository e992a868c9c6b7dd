// A long write beside them (an import of a million rows holds the write lock
// for seconds) makes the writers of imports, prints, weights and stock wait,
// where the connection's busy timeout of 5 s would have them fail with
// "database is locked".
#include <gtest/gtest.h>
#include <SQLiteCpp/Database.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "program_home.h"

namespace trolvin::testing {
namespace {

TEST(FaultLongWriteWait, LaterWritersWaitForAWriteLockHeldBeyondTheBusyTimeout) {
    ProgramHome home;
    const Json spool = {{"manufacturer", "Test Maker"}, {"name_en", "Wartend"}, {"type", "PLA"},
                        {"color", "#000000"},           {"color_name_en", ""},   {"color_name_de", ""},
                        {"diameter", 1.75},             {"weight_total", 1000},  {"weight_empty", 250},
                        {"weight_remaining", 900},      {"location", ""},        {"in_stock_spools", 1},
                        {"in_stock_refills", 0}};
    auto saved = home.run("save_spool", Json{{"spool", spool}}.dump());
    ASSERT_TRUE(saved) << saved.error();
    const auto id = (*saved)["id"].get<std::uint64_t>();
    // Started once more, the new file's layout and catalogue are complete: the
    // writers' own start-ups then need no write lock.
    ASSERT_TRUE(home.run("get_spools"));
    const auto csv = home.data_dir() / "neu.csv";
    write_file(csv,
               "manufacturer,name_en,type,color,color_name_en,color_name_de,diameter,weight_total,weight_empty,"
               "weight_remaining,location,in_stock_spools,in_stock_refills\r\n"
               "Importiert,Neu,PETG,#FFFFFF,White,Weiß,1.75,1000,200,1000,Keller,1,0\r\n");

    struct Writer {
        const char* command;
        Json args;
    };
    const std::vector<Writer> writers = {
        {"set_remaining", {{"id", id}, {"grams", 400}}},
        {"record_print",
         {{"print", {{"name", "Halter"}, {"printed_at", "2026-12-15T14:30"}, {"duration_s", 60}, {"status", "done"},
                     {"notes", ""}, {"project_id", nullptr}, {"usages", {{{"spool_id", id}, {"grams", 25}}}}}}}},
        {"set_stock", {{"id", id}, {"spools", 3}, {"refills", 1}}},
        {"import_spools", {{"path", csv.string()}, {"dry_run", false}}},
    };

    SQLite::Database holder(home.db_path().string(), SQLite::OPEN_READWRITE);
    holder.exec("BEGIN IMMEDIATE");
    std::vector<ChildProcess> running;
    for (const Writer& writer : writers) {
        auto child = home.start(writer.command, writer.args.dump());
        ASSERT_TRUE(child) << child.error();
        running.push_back(std::move(*child));
    }
    // Longer than the busy timeout, shorter than the writers' wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(6000));
    holder.exec("COMMIT");

    for (std::size_t i = 0; i < writers.size(); ++i) {
        SCOPED_TRACE(writers[i].command);
        const std::string out = running[i].read_output();
        const int status = running[i].wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out << read_file(home.error_log());
    }
    auto stored = home.run("get_spool", Json{{"id", id}}.dump());
    ASSERT_TRUE(stored) << stored.error();
    EXPECT_EQ((*stored)["in_stock_spools"], 3);
    // 400 g set, 25 g printed, in whichever order the two got the lock.
    const double remaining = (*stored)["weight_remaining"];
    EXPECT_TRUE(remaining == 375 || remaining == 400) << remaining;
    EXPECT_EQ(query_int(home.db_path(), "SELECT count(*) FROM spools WHERE manufacturer = 'Importiert'"), 1);
    EXPECT_EQ(query_int(home.db_path(), "SELECT count(*) FROM prints"), 1);
}

}  // namespace
}  // namespace trolvin::testing
