#include "cli/call_command.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "cli/console_app_context.h"
#include "core/bridge/command_table.h"
#include "core/storage/init_database.h"
#include "core/support/diagnostics.h"
#include "platform/answer_output.h"

namespace trolvin {

namespace {

// The whole of standard input: arguments too large for one command-line
// argument (the kernel takes at most 128 KiB) come this way.
std::optional<std::string> read_standard_input() {
    std::string input;
    char buffer[64 * 1024];
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, stdin);
        input.append(buffer, got);
        if (got < sizeof buffer) return std::ferror(stdin) ? std::nullopt : std::optional(std::move(input));
    }
}

}  // namespace

int run_call_command(std::span<const std::string_view> args) {
    if (args.empty() || args.size() > 2) {
        warn_line("usage: trolvin call COMMAND [ARGS_JSON | -]");
        return 2;
    }
    const std::string_view command = args[0];
    std::string args_json = args.size() == 2 ? std::string(args[1]) : std::string("{}");
    if (args_json == "-") {
        auto input = read_standard_input();
        if (!input) {
            warn_line(fmt::format("trolvin: standard input cannot be read: {}", std::strerror(errno)));
            return 1;
        }
        args_json = std::move(*input);
    }

    // Standard output carries only the answer: every diagnostic line the core
    // prints goes to standard error instead.
    const std::optional<platform::AnswerOutput> answer_output = platform::reserve_answer_output();
    if (!answer_output) {
        warn_line("trolvin: standard output cannot be redirected");
        return 1;
    }

    ConsoleAppContext app;
    if (auto initialised = init_database(app); !initialised) {
        warn_line(fmt::format("Fehler beim Initialisieren der Datenbank: {}", initialised.error()));
    }

    auto answer = dispatch(command, args_json, app);
    std::fflush(stdout);
    if (!answer) {
        warn_line(answer.error());
        return 1;
    }
    // Written as it stands: an answer joined to its line end would be a
    // second copy of what may be the largest string of the run.
    answer_output->write_all(*answer);
    answer_output->write_all("\n");
    return 0;
}

}  // namespace trolvin
