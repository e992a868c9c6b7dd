#pragma once

// POSIX pieces shared by the files that reach the file system through
// descriptors (the *_posix.cpp files of the core).

#include <unistd.h>

#include <cerrno>
#include <expected>
#include <string>
#include <system_error>

namespace trolvin::platform::posix {

// An open file descriptor, closed when it goes.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Hands the descriptor over to the caller, who closes it.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

inline std::error_code last_error() { return std::error_code(errno, std::generic_category()); }

// Reads everything from an open descriptor that must name a regular file.
std::expected<std::string, std::error_code> read_regular(int fd);

// Writes all of `text`, retrying short writes.
std::expected<void, std::error_code> write_all(int fd, std::string_view text);

}  // namespace trolvin::platform::posix
