/*
 * Runs one command from the command line and writes its JSON answer to the real standard output.
 * The descriptor is duplicated and then pointed at standard error before the database is
 * initialised, so what the core prints cannot mix with the answer. Failures become a line of
 * diagnostics and a non-zero exit code.
 */
#include "call_command.h"

#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "command_table.h"
#include "diagnostics.h"
#include "init_database.h"
#include "platform/console_app_context.h"

namespace trolvin {

namespace {

// A write may take only part of the text, so the rest is offered again until nothing is left.
void write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

// The whole of standard input: arguments too large for one command-line
// argument (the kernel takes at most 128 KiB) come this way.
std::optional<std::string> read_standard_input() {
    std::string input;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // A signal arriving before any data is no failure; the read is repeated.
        if (got < 0 && errno == EINTR) continue;
        // errno is left as read set it, because the caller puts it into its message.
        if (got < 0) return std::nullopt;
        if (got == 0) return input;
        input.append(buffer, static_cast<std::size_t>(got));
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
    std::fflush(stdout);
    const int answer_fd = ::dup(STDOUT_FILENO);
    if (answer_fd < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        warn_line("trolvin: standard output cannot be redirected");
        return 1;
    }

    platform::ConsoleAppContext app;
    // A failed initialisation is only reported; the command still runs.
    if (auto initialised = init_database(app); !initialised) {
        warn_line(fmt::format("Fehler beim Initialisieren der Datenbank: {}", initialised.error()));
    }

    auto answer = dispatch(command, args_json, app);
    // Pushes buffered core output to standard error before the answer is written.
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
