// Several programs started at once on an empty data folder: each one waits
// for the other's start-up work instead of reporting failures that did not
// happen, and together they leave one complete catalogue.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <sstream>
#include <string>
#include <vector>

#include "program_home.h"

namespace fs = std::filesystem;

namespace trolvin::testing {
namespace {

constexpr int kPrograms = 8;

// Lines that tell of a failure, in either language the program writes.
std::vector<std::string> failure_lines(const std::string& text) {
    std::vector<std::string> found;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        for (const char* sign : {"❌", "failed", "fehlgeschlagen", "Fehler", "locked"}) {
            if (line.find(sign) != std::string::npos) {
                found.push_back(line);
                break;
            }
        }
    }
    return found;
}

TEST(FaultConcurrentStartTest, FirstStartsAtOnceReportNoFailureAndBuildOneCatalogue) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ProgramHome home;
        TempDir logs;
        std::vector<ChildProcess> programs;
        for (int i = 0; i < kPrograms; ++i) {
            auto child = home.start("get_spools", "{}", false, logs.path() / std::to_string(i));
            ASSERT_TRUE(child) << child.error();
            programs.push_back(std::move(*child));
        }
        for (int i = 0; i < kPrograms; ++i) {
            const std::string out = programs[i].read_output();
            const int status = programs[i].wait();
            const std::string err = read_file(logs.path() / std::to_string(i));
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << err;
            EXPECT_EQ(out, "[]\n");
            EXPECT_EQ(failure_lines(err), std::vector<std::string>{}) << err;
        }
        EXPECT_EQ(integrity_check(home.db_path()), "ok");
        EXPECT_EQ(query_int(home.db_path(), "PRAGMA user_version"), 4);
        EXPECT_EQ(query_int(home.db_path(), "SELECT COUNT(*) FROM filament_products"), 39);
        EXPECT_EQ(query_int(home.db_path(), "SELECT COUNT(*) FROM filament_variants"), 242);
        EXPECT_EQ(query_int(home.db_path(), "SELECT COUNT(*) FROM filament_search"), 242);
        EXPECT_EQ(query_int(home.db_path(), "SELECT COUNT(*) FROM seed_state"), 2);
    }
}

}  // namespace
}  // namespace trolvin::testing
