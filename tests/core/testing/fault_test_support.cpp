/*
 * Provokes failures for tests: a database with a hot journal, a tiny or read-only mount, and child
 * processes that can be fed, read and killed. ScopedMount and ChildProcess each own something the
 * kernel holds and release it in their destructors; an empty path or -1 marks an object that has
 * nothing left to release, which is how a moved-from one stays harmless. Call
 * enter_private_mount_namespace before making mounts, so that they stay out of the parent
 * namespace. Failed system calls come back as text in std::expected.
 */
#include "testing/fault_test_support.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

extern char** environ;

namespace fs = std::filesystem;

namespace trolvin::testing {

namespace {

// Reads errno, so it has to run before another call can overwrite it.
std::string errno_text(std::string_view what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

// SQLite gives one row per problem, joined here with line ends. A file that cannot be opened or
// read yields the exception's text, so comparing with "ok" covers that case too.
std::string integrity_check(const fs::path& db_file) {
    try {
        SQLite::Database db(db_file.string(), SQLite::OPEN_READONLY);
        SQLite::Statement check(db, "PRAGMA integrity_check");
        std::string answer;
        while (check.executeStep()) {
            if (!answer.empty()) answer += "\n";
            answer += check.getColumn(0).getString();
        }
        return answer;
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::expected<void, std::string> kill_a_writer_mid_transaction(const fs::path& db_file) {
    auto writer = ChildProcess::spawn({"sqlite3", db_file.string()});
    if (!writer) return std::unexpected(writer.error());
    // With the cache held to one page, the 2000 rows of 1000 random bytes, about 2 MB, cannot wait
    // in memory for a commit. The shell runs its input in order, so "held" appears only after the
    // statements before it have been run.
    writer->write_input("PRAGMA cache_size = 1;\nBEGIN;\nUPDATE spools SET location = location || ' (halb)';\n"
                        // Enough pages that they spill into the database file before the commit.
                        "CREATE TABLE ballast AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                        "WHERE i < 2000) SELECT randomblob(1000) AS data FROM n;\n"
                        ".print held\n");
    // Blocks until the shell has got that far. If it ended early the line is empty, and the early
    // return lets the destructor clean up.
    if (const std::string line = writer->read_line(); line != "held\n") {
        return std::unexpected("the writer answered: " + line);
    }
    ::kill(writer->pid(), SIGKILL);
    // The signal only starts the end of the process; waiting makes sure it is gone before its
    // journal is examined.
    writer->wait();
    // A journal is hot (to be rolled back) once SQLite has synced it and written its magic number.
    fs::path journal = db_file;
    journal += "-journal";
    std::ifstream in(journal, std::ios::binary);
    // If the journal is missing or shorter than eight bytes, zero bytes remain in this buffer and
    // the comparison fails, so one check covers both cases.
    std::string magic(8, '\0');
    in.read(magic.data(), static_cast<std::streamsize>(magic.size()));
    if (magic != std::string("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8)) return std::unexpected("no hot journal was left");
    return {};
}

// The order matters: changing the propagation of / before leaving the old namespace would alter
// the machine's own mounts.
std::expected<void, std::string> enter_private_mount_namespace() {
    if (::unshare(CLONE_NEWNS) != 0) return std::unexpected(errno_text("unshare(CLONE_NEWNS)"));
    // Without this the mounts would still propagate to the shared parent namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return std::unexpected(errno_text("making / private"));
    }
    return {};
}

std::expected<ScopedMount, std::string> ScopedMount::tmpfs(const fs::path& target, std::size_t bytes) {
    // For 65536 bytes this gives "size=65536,mode=0755".
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("tmpfs", target.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        return std::unexpected(errno_text("mount tmpfs"));
    }
    return ScopedMount(target);
}

std::expected<ScopedMount, std::string> ScopedMount::read_only_bind(const fs::path& target) {
    if (::mount(target.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        return std::unexpected(errno_text("bind mount"));
    }
    // Owns the mount from here on, so a failed remount below also undoes the bind.
    ScopedMount mounted(target);
    // A plain bind ignores the read-only flag; it takes effect only through this second,
    // remounting call.
    if (::mount(nullptr, target.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        return std::unexpected(errno_text("remount read-only"));
    }
    return mounted;
}

ScopedMount::~ScopedMount() {
    // Detaching lazily works even while a file under the mount is still open.
    if (!target_.empty()) ::umount2(target_.c_str(), MNT_DETACH);
}

std::expected<ChildProcess, std::string> ChildProcess::spawn(const std::vector<std::string>& argv,
                                                             const std::vector<std::string>& env,
                                                             const fs::path& error_file, bool error_into_output) {
    int in_pipe[2];
    int out_pipe[2];
    // Close-on-exec keeps the original pipe ends out of the child; only the copies made by dup2
    // survive. Otherwise the child would hold the write end of its own input and could not see it
    // end.
    if (::pipe2(in_pipe, O_CLOEXEC) != 0) return std::unexpected(errno_text("pipe"));
    if (::pipe2(out_pipe, O_CLOEXEC) != 0) {
        ::close(in_pipe[0]);
        ::close(in_pipe[1]);
        return std::unexpected(errno_text("pipe"));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
    if (error_into_output) {
        posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDERR_FILENO);
    } else if (!error_file.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, error_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    }

    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> env_strings;
    for (char** e = environ; *e != nullptr; ++e) env_strings.emplace_back(*e);
    // The list must be complete before pointers into it are taken below, since a growing vector
    // moves its strings.
    env_strings.insert(env_strings.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (std::string& entry : env_strings) envp.push_back(entry.data());
    envp.push_back(nullptr);

    ChildProcess child;
    const int rc = ::posix_spawnp(&child.pid_, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(in_pipe[0]);
    ::close(out_pipe[1]);
    // Both descriptors are handed over before the result is checked, so the destructor closes them
    // if the spawn failed. The child's ends are already closed here; an open write end would keep
    // read_output from ever reaching the end.
    child.in_fd_ = in_pipe[1];
    child.out_fd_ = out_pipe[0];
    if (rc != 0) {
        // The pid is unspecified after a failure and must not be signalled by the destructor.
        child.pid_ = -1;
        // posix_spawnp returns its error code instead of setting errno, hence strerror(rc) and not
        // errno_text.
        return std::unexpected(std::string("spawning ") + argv[0] + ": " + std::strerror(rc));
    }
    return child;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(other.pid_), in_fd_(other.in_fd_), out_fd_(other.out_fd_) {
    other.pid_ = -1;
    other.in_fd_ = -1;
    other.out_fd_ = -1;
}

ChildProcess::~ChildProcess() {
    close_input();
    if (out_fd_ >= 0) ::close(out_fd_);
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        // Reaps the killed child, so no zombie is left behind.
        wait();
    }
}

// A pipe may accept only part of the text, so the rest is sent in further rounds. A failed write
// ends the loop without a report.
void ChildProcess::write_input(std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(in_fd_, text.data(), text.size());
        if (written <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

void ChildProcess::close_input() {
    if (in_fd_ >= 0) ::close(in_fd_);
    // Makes a second call harmless; the destructor calls this again after a test has done so.
    in_fd_ = -1;
}

std::string ChildProcess::read_line() {
    std::string line;
    char c = 0;
    for (;;) {
        // One byte at a time, so nothing beyond the line end is taken from the pipe. From
        // "held\nmore" this returns "held\n" and leaves "more" for the next read. At the end of
        // the output, the result has no line end or is empty.
        const ssize_t got = ::read(out_fd_, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        line.push_back(c);
        if (c == '\n') break;
    }
    return line;
}

// Blocks until the write end is closed everywhere. A child that reads its input to the end needs
// close_input first.
std::string ChildProcess::read_output() {
    std::string output;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(out_fd_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        output.append(buffer, static_cast<std::size_t>(got));
    }
    return output;
}

int ChildProcess::wait() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // A reaped pid can be reused by the system, so the destructor must not signal it. Call this
    // once per child: waitpid with -1 would wait for any child.
    pid_ = -1;
    return status;
}

}  // namespace trolvin::testing
