#include "cli/call_command.h"

#include <fmt/format.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "cli/console_app_context.h"
#include "core/bridge/command_table.h"
#include "core/storage/init_database.h"
#include "core/support/diagnostics.h"

namespace trolvin {

namespace {

void write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

int run_call_command(std::span<const std::string_view> args) {
    if (args.empty() || args.size() > 2) {
        warn_line("usage: trolvin call COMMAND [ARGS_JSON]");
        return 2;
    }
    const std::string_view command = args[0];
    const std::string_view args_json = args.size() == 2 ? args[1] : std::string_view("{}");

    // Standard output carries only the answer: every diagnostic line the core
    // prints goes to standard error instead.
    std::fflush(stdout);
    const int answer_fd = ::dup(STDOUT_FILENO);
    if (answer_fd < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        warn_line("trolvin: standard output cannot be redirected");
        return 1;
    }

    platform::ConsoleAppContext app;
    if (auto initialised = init_database(app); !initialised) {
        warn_line(fmt::format("Fehler beim Initialisieren der Datenbank: {}", initialised.error()));
    }

    auto answer = dispatch(command, args_json, app);
    std::fflush(stdout);
    if (!answer) {
        warn_line(answer.error());
        ::close(answer_fd);
        return 1;
    }
    write_all(answer_fd, *answer + "\n");
    ::close(answer_fd);
    return 0;
}

}  // namespace trolvin
