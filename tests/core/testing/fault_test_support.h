#pragma once

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace trolvin::testing {

// PRAGMA integrity_check on a connection of its own: "ok" for a sound file.
std::string integrity_check(const std::filesystem::path& db_file);

// The sqlite3 shell changes every spool of `db_file` inside a transaction and
// is killed before it commits: its journal is left hot beside the database.
// The error says why that could not be arranged.
std::expected<void, std::string> kill_a_writer_mid_transaction(const std::filesystem::path& db_file);

// Moves this test process into a mount namespace of its own, so mounts made by
// the test vanish with it and never reach the machine. Needs root (or
// CAP_SYS_ADMIN); the error says why it is not possible.
std::expected<void, std::string> enter_private_mount_namespace();

// A mount over `target`, undone when the object goes.
class ScopedMount {
public:
    // A small tmpfs of `bytes` bytes.
    static std::expected<ScopedMount, std::string> tmpfs(const std::filesystem::path& target, std::size_t bytes);
    // The folder mounted over itself, read-only.
    static std::expected<ScopedMount, std::string> read_only_bind(const std::filesystem::path& target);

    ScopedMount(ScopedMount&& other) noexcept : target_(std::move(other.target_)) { other.target_.clear(); }
    ScopedMount& operator=(ScopedMount&&) = delete;
    ~ScopedMount();

private:
    explicit ScopedMount(std::filesystem::path target) : target_(std::move(target)) {}
    std::filesystem::path target_;
};

// A child process with pipes on its standard input and output.
class ChildProcess {
public:
    // argv[0] is looked up in PATH; env entries "NAME=value" are added to ours.
    // Standard error goes to `error_file` when one is given, into the output
    // pipe when `error_into_output` is set.
    static std::expected<ChildProcess, std::string> spawn(const std::vector<std::string>& argv,
                                                          const std::vector<std::string>& env = {},
                                                          const std::filesystem::path& error_file = {},
                                                          bool error_into_output = false);
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&&) = delete;
    ~ChildProcess();

    pid_t pid() const { return pid_; }
    void write_input(std::string_view text);
    void close_input();
    // Reads standard output up to and including the next line end (or its end).
    std::string read_line();
    // Reads standard output to its end.
    std::string read_output();
    // Waits for the end; the raw status from waitpid.
    int wait();

private:
    ChildProcess() = default;
    pid_t pid_ = -1;
    int in_fd_ = -1;
    int out_fd_ = -1;
};

}  // namespace trolvin::testing
