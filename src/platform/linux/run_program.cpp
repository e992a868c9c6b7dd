/*
 * Starts a child program with its standard output on a pipe, collects what it writes until the
 * pipe ends or the deadline passes, then reaps it. Both public runners go through spawn_and_wait
 * and differ in how the program is found and in what too much output means. A program that ran and
 * exited with an error is still an outcome; the error text is for one that could not start, ran
 * out of time or overflowed.
 */
#include "platform/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

extern char** environ;

namespace trolvin::platform {

namespace {

constexpr std::size_t kMaxOutput = 16 * 1024;

enum class Lookup { path, file };
// kept_short drops what comes after the limit and still succeeds; failed kills the program at the
// first read that would exceed it.
enum class Overflow { kept_short, failed };

std::expected<ProgramOutcome, std::string> spawn_and_wait(const std::vector<std::string>& argv, Lookup lookup,
                                                          std::chrono::milliseconds limit, std::size_t max_output,
                                                          Overflow overflow) {
    if (argv.empty()) return std::unexpected(std::string("no program"));
    int pipe_fds[2];
    // Close-on-exec keeps both pipe ends out of the child; the copy that dup2 makes as its
    // descriptor 1 does not carry the flag.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return std::unexpected(std::string(std::strerror(errno)));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The pointers refer into argv's strings, and the list must end with a null.
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = lookup == Lookup::path
                            ? ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ)
                            : ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    // The parent's write end is closed as well: while it stayed open, read would never report the
    // end of the output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    if (spawned != 0) {
        ::close(pipe_fds[0]);
        return std::unexpected(std::string(argv[0]) + ": " + std::strerror(spawned));
    }

    ProgramOutcome outcome;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool open = true;
    bool killed = false;
    bool overflowed = false;
    while (open) {
        // Worked out anew each round, so steady output cannot stretch the limit: with 1000 ms
        // allowed and 300 gone, poll waits at most 700.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ::kill(pid, SIGKILL);
            killed = true;
            break;
        }
        pollfd watched{pipe_fds[0], POLLIN, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        // A timeout goes back to the top, where the deadline check does the killing.
        if (ready <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // Zero means that every write end is closed, normally because the program exited.
        if (n <= 0) {
            open = false;
        } else if (outcome.output.size() + static_cast<std::size_t>(n) <= max_output) {
            outcome.output.append(buffer, static_cast<std::size_t>(n));
        } else if (overflow == Overflow::failed) {
            ::kill(pid, SIGKILL);
            overflowed = true;
            // Leaves the loop for the cleanup below, since a killed child must be reaped too.
            break;
        } else if (outcome.output.size() < max_output) {
            outcome.output.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(pipe_fds[0]);
    // Without this wait the child would stay behind as a zombie.
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (killed) return std::unexpected(std::string(argv[0]) + " did not answer in time");
    if (overflowed) return std::unexpected(std::string(argv[0]) + " answered more than expected");
    // A program ended by a signal has no exit code and gets -1.
    outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

}  // namespace

std::expected<ProgramOutcome, std::string> run_program(const std::vector<std::string>& argv,
                                                       std::chrono::milliseconds limit) {
    return spawn_and_wait(argv, Lookup::path, limit, kMaxOutput, Overflow::kept_short);
}

std::expected<ProgramOutcome, std::string> run_program_file(const std::string& program,
                                                            const std::vector<std::string>& args,
                                                            std::chrono::milliseconds limit,
                                                            std::size_t max_output) {
    std::vector<std::string> argv{program};
    // The program's own path comes first, as its argv[0].
    argv.insert(argv.end(), args.begin(), args.end());
    return spawn_and_wait(argv, Lookup::file, limit, max_output, Overflow::failed);
}

std::expected<std::string, std::string> own_program_file() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::unexpected("/proc/self/exe: " + error.message());
    return program.string();
}

}  // namespace trolvin::platform
