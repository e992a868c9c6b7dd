#pragma once

#include <filesystem>
#include <optional>

namespace trolvin::platform {

// An exclusive lock on a file (created 0600 if missing), held until the
// object goes or the process ends, however it ends.
class FileLock {
public:
    // nullopt when another process holds it (or the file cannot be opened).
    static std::optional<FileLock> try_acquire(const std::filesystem::path& file);

    FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileLock& operator=(FileLock&&) = delete;
    FileLock(const FileLock&) = delete;
    ~FileLock();

private:
    explicit FileLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace trolvin::platform
