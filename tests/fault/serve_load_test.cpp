// 2,000 calls from 8 devices at once while `trolvin call` writes beside the
// server: every answer right, nothing lost, no "database is locked" anywhere.
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "served_inventory.h"
#include "testing/spool_test_support.h"

namespace trolvin::testing {
namespace {

constexpr int kClients = 8;
constexpr int kCallsPerClient = 250;  // half writes, half reads of what was written
constexpr int kCommandLineWrites = 20;

TEST(ServeLoadTest, ManyDevicesAndTheCommandLineWriteWithoutLosingAnything) {
    ProgramHome home;
    auto made = home.run("create_device_token", R"({"name": "Last", "access": "write"})");
    ASSERT_TRUE(made) << made.error();
    const std::string token = (*made)["token"].get<std::string>();
    std::vector<std::int64_t> spool_ids;
    for (int i = 0; i < kClients; ++i) {
        auto saved = home.run("save_spool", Json{{"spool", sample_spool()}}.dump());
        ASSERT_TRUE(saved) << saved.error();
        spool_ids.push_back((*saved)["id"].get<std::int64_t>());
    }
    auto served = ServedInventory::start(home);
    ASSERT_TRUE(served) << served.error();

    std::atomic<int> right{0};
    std::vector<std::string> faults(kClients);
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            HttpsClient client(**served);
            for (int i = 0; i < kCallsPerClient / 2; ++i) {
                const double grams = 100 + i;
                auto set = client.call("set_remaining", Json{{"id", spool_ids[c]}, {"grams", grams}}.dump(), token);
                auto read = client.call("get_spool", Json{{"id", spool_ids[c]}}.dump(), token);
                if (!set || !read || set->status != 200 || read->status != 200) {
                    faults[c] = set ? (set->body + " / " + (read ? read->body : read.error())) : set.error();
                    return;
                }
                const Json stored = Json::parse(read->body);
                if (stored["weight_remaining"].get<double>() != grams) {
                    faults[c] = "read " + read->body + " after writing " + std::to_string(grams);
                    return;
                }
                right += 2;
            }
        });
    }
    // The command line writes at the same time, each call a process of its own.
    int command_line_failures = 0;
    std::string command_line_errors;
    for (int i = 0; i < kCommandLineWrites; ++i) {
        auto saved = home.run("save_spool", Json{{"spool", sample_spool()}}.dump());
        if (!saved) {
            ++command_line_failures;
            command_line_errors += saved.error() + "\n";
        }
    }
    for (std::thread& client : clients) client.join();

    for (int c = 0; c < kClients; ++c) EXPECT_EQ(faults[c], "") << "client " << c;
    EXPECT_EQ(right.load(), kClients * kCallsPerClient);
    EXPECT_EQ(command_line_failures, 0) << command_line_errors;
    const std::string log = (*served)->stop_and_read_log();
    EXPECT_EQ(log.find("database is locked"), std::string::npos) << log;
    EXPECT_EQ(command_line_errors.find("database is locked"), std::string::npos);

    auto spools = home.run("get_spools");
    ASSERT_TRUE(spools) << spools.error();
    EXPECT_EQ(spools->size(), static_cast<std::size_t>(kClients + kCommandLineWrites));
    for (const Json& spool : *spools) {
        for (int c = 0; c < kClients; ++c) {
            if (spool["id"] == spool_ids[c]) EXPECT_EQ(spool["weight_remaining"], 100.0 + kCallsPerClient / 2 - 1);
        }
    }
    // Every write left its event in the journal.
    auto journal = home.run("get_journal", Json{{"spool_id", spool_ids[0]}, {"limit", 1000}}.dump());
    ASSERT_TRUE(journal) << journal.error();
    int corrections = 0;
    for (const Json& event : *journal) corrections += event["kind"] != "created";
    EXPECT_EQ(corrections, kCallsPerClient / 2);
}

// A device's command runs beside the server's loop, not on it: while one waits
// for the write lock another program holds, the page is still served, and
// the command goes through once the lock is given back.
TEST(ServeLoadTest, ACommandWaitingForTheWriteLockHoldsUpNothingElse) {
    ProgramHome home;
    auto made = home.run("create_device_token", R"({"name": "Regal", "access": "write"})");
    ASSERT_TRUE(made) << made.error();
    const std::string token = (*made)["token"].get<std::string>();
    auto saved = home.run("save_spool", Json{{"spool", sample_spool()}}.dump());
    ASSERT_TRUE(saved) << saved.error();
    const std::int64_t id = (*saved)["id"].get<std::int64_t>();
    auto served = ServedInventory::start(home);
    ASSERT_TRUE(served) << served.error();

    SQLite::Database other(home.db_path().string(), SQLite::OPEN_READWRITE);
    other.exec("BEGIN IMMEDIATE");
    auto waiting = std::async(std::launch::async, [&] {
        HttpsClient client(**served);
        return client.call("set_remaining", Json{{"id", id}, {"grams", 321.0}}.dump(), token);
    });
    // Time for the call to arrive and start waiting (well below the busy timeout).
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    {
        HttpsClient client(**served);
        auto page = client.get("/");
        ASSERT_TRUE(page) << page.error();
        EXPECT_EQ(page->status, 200);
    }
    EXPECT_EQ(waiting.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
        << "the write went through while the lock was held";
    other.exec("ROLLBACK");

    auto written = waiting.get();
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(written->status, 200) << written->body;
    auto spool = home.run("get_spool", Json{{"id", id}}.dump());
    ASSERT_TRUE(spool) << spool.error();
    EXPECT_EQ((*spool)["weight_remaining"], 321.0);
}

}  // namespace
}  // namespace trolvin::testing
