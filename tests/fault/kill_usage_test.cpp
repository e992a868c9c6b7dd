// `trolvin call` killed with SIGKILL at random moments in a run of
// record_print, delete_print and weigh_spool. Afterwards every acknowledged
// change is there, and every spool's journal adds up to its remaining weight:
// a change of weight and its event commit together or not at all.
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "program_home.h"
#include "testing/usage_test_support.h"

namespace trolvin::testing {
namespace {

constexpr char kStartUpDone[] = "✅ DB initialisiert (Schema-Version: 4)\n";
constexpr int kSpools = 3;
constexpr int kCalls = 40;

TEST(FaultKillUsage, KilledUsageCallsLoseNoAcknowledgedChangeAndTheJournalAddsUp) {
    ProgramHome home;
    for (int i = 0; i < kSpools; ++i) {
        Json spool = sample_spool();
        spool["weight_remaining"] = 100.1;  // the sample's empty weight is 250.25
        auto saved = home.run("save_spool", Json{{"spool", spool}}.dump());
        ASSERT_TRUE(saved) << saved.error();
    }

    const unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay_us(0, 3000);
    std::uniform_int_distribution<int> spool_of(1, kSpools);
    std::uniform_int_distribution<int> centigrams(1, 10000);

    std::set<std::int64_t> recorded;   // acknowledged prints
    std::set<std::int64_t> deleted;    // acknowledged deletions
    std::set<std::int64_t> uncertain;  // their deletion was killed
    std::vector<std::pair<int, double>> weighed;  // acknowledged weigh-ins: spool, remaining
    int killed = 0;
    for (int i = 0; i < kCalls; ++i) {
        std::string command;
        Json args;
        std::optional<std::int64_t> target;
        const int action = i % 3;
        if (action == 1 && !recorded.empty()) {
            std::vector<std::int64_t> open;
            for (std::int64_t id : recorded) {
                if (!deleted.contains(id) && !uncertain.contains(id)) open.push_back(id);
            }
            if (!open.empty()) {
                target = open[random() % open.size()];
                command = "delete_print";
                args = {{"id", *target}};
            }
        }
        if (command.empty() && action == 2) {
            command = "weigh_spool";
            args = {{"id", spool_of(random)}, {"gross", 250.25 + centigrams(random) / 100.0}};
        }
        if (command.empty()) {
            command = "record_print";
            const int first = spool_of(random);
            const int second = first % kSpools + 1;
            args = {{"print", print_of({{{"spool_id", first}, {"grams", centigrams(random) / 100.0}},
                                        {{"spool_id", second}, {"grams", centigrams(random) / 100.0}}},
                                       "Druck " + std::to_string(i))}};
        }

        const bool kill_it = random() % 2 == 0;
        auto child = home.start(command, args.dump(), kill_it);
        ASSERT_TRUE(child) << child.error();
        if (kill_it) {
            // Killed soon after the start-up, around the change itself; whether
            // its answer got out first or not, it counts as unacknowledged.
            ASSERT_TRUE(wait_for_line(*child, kStartUpDone));
            std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
            ::kill(child->pid(), SIGKILL);
            if (WIFSIGNALED(child->wait())) ++killed;
            if (target) uncertain.insert(*target);
            continue;
        }
        const std::string out = child->read_output();
        const int status = child->wait();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command << ": " << read_file(home.error_log());
        auto answer = parse_json_strict(out);
        ASSERT_TRUE(answer) << out;
        if (command == "record_print") recorded.insert((*answer)["id"].get<std::int64_t>());
        if (command == "delete_print") deleted.insert(*target);
        if (command == "weigh_spool") weighed.emplace_back(args["id"], (*answer)["weight_remaining"]);
    }

    // A call killed while writing may leave the WAL index for the next writer
    // to recover, which a read-only look cannot do; the program's next start does.
    auto next_start = home.run("get_spools", "{}");
    ASSERT_TRUE(next_start) << next_start.error();

    for (std::int64_t id : recorded) {
        if (uncertain.contains(id)) continue;
        const std::int64_t expected = deleted.contains(id) ? 0 : 1;
        EXPECT_EQ(query_int(home.db_path(), "SELECT count(*) FROM prints WHERE id = " + std::to_string(id)), expected)
            << "print " << id;
    }
    for (const auto& [spool_id, remaining] : weighed) {
        EXPECT_GE(query_int(home.db_path(), "SELECT count(*) FROM journal_events WHERE kind = 'weighed' AND "
                                            "spool_id = " + std::to_string(spool_id) +
                                                " AND weight_after = " + Json(remaining).dump()),
                  1)
            << "weigh-in of spool " << spool_id << " to " << remaining;
    }
    // No usage without its print, no print without usages.
    EXPECT_EQ(query_int(home.db_path(), "SELECT count(*) FROM print_usages WHERE print_id NOT IN (SELECT id FROM prints)"), 0);
    EXPECT_EQ(query_int(home.db_path(), "SELECT count(*) FROM prints WHERE id NOT IN (SELECT print_id FROM print_usages)"), 0);
    SQLite::Database db(home.db_path().string(), SQLite::OPEN_READONLY);
    EXPECT_EQ(journal_mismatch(db), "");
    EXPECT_EQ(integrity_check(home.db_path()), "ok");
    EXPECT_GT(killed, 0) << "no call ended with the kill";
}

}  // namespace
}  // namespace trolvin::testing
