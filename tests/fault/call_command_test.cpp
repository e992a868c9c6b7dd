// `trolvin call COMMAND -` takes its argument JSON from standard input, so an
// argument is not bound by the kernel's limit on one command-line argument.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <string>

#include "program_home.h"

namespace trolvin::testing {
namespace {

struct Answer {
    int status = -1;
    std::string out;
};

Answer call_with_input(const ProgramHome& home, const std::string& command, const std::string& input) {
    auto child = home.start(command, "-");
    EXPECT_TRUE(child) << child.error();
    if (!child) return {};
    child->write_input(input);
    child->close_input();
    Answer answer;
    answer.out = child->read_output();
    answer.status = child->wait();
    return answer;
}

TEST(CallCommandTest, ArgumentsFromStandardInputMayExceedOneCommandLineArgument) {
    ::signal(SIGPIPE, SIG_IGN);  // a program that stops reading early must fail the test, not end it
    ProgramHome home;
    // Larger than the 128 KiB the kernel allows a single argument.
    const std::string name(300 * 1024, 'n');
    const Answer greeted = call_with_input(home, "greet", Json{{"name", name}}.dump());
    ASSERT_TRUE(WIFEXITED(greeted.status) && WEXITSTATUS(greeted.status) == 0) << read_file(home.error_log());
    auto greeting = parse_json_strict(greeted.out);
    ASSERT_TRUE(greeting) << greeted.out.substr(0, 200);
    EXPECT_NE(greeting->get<std::string>().find(name), std::string::npos);

    Json spool = {{"manufacturer", "Test Maker"}, {"name_en", "PLA"},     {"type", "PLA"},
                  {"color", "#000000"},           {"color_name_en", ""}, {"color_name_de", ""},
                  {"diameter", 1.75},             {"weight_total", 1000}, {"weight_empty", 250},
                  {"weight_remaining", 500},      {"location", std::string(200 * 1024, 'o')},
                  {"in_stock_spools", 1},         {"in_stock_refills", 0}};
    const Answer saved = call_with_input(home, "save_spool", Json{{"spool", spool}}.dump());
    ASSERT_TRUE(WIFEXITED(saved.status) && WEXITSTATUS(saved.status) == 0) << read_file(home.error_log());
    auto listed = home.run("get_spools");
    ASSERT_TRUE(listed) << listed.error();
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ((*listed)[0]["location"], spool["location"]);

    // Input that is no JSON is refused like a bad argument on the command line.
    const Answer refused = call_with_input(home, "greet", "{\"name\": ");
    EXPECT_TRUE(WIFEXITED(refused.status) && WEXITSTATUS(refused.status) == 1) << refused.status;
    EXPECT_EQ(refused.out, "");
}

}  // namespace
}  // namespace trolvin::testing
