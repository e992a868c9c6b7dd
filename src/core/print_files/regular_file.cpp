/*
 * Owns one descriptor and reads from it either by offset or in sequence. read_at uses pread, which
 * leaves alone the position that read_some advances, so the two can be mixed. Both repeat a call
 * that a signal interrupted.
 */
#include "print_files/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "print_files/print_file_errors.h"

namespace trolvin {

std::expected<RegularFile, std::string> RegularFile::open(const std::filesystem::path& path) {
    const std::string file_name = path.filename().string();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::unexpected(open_error(file_name, errno));
    // The descriptor gets its owner before the checks, so the early returns below close it through
    // the destructor.
    RegularFile file(fd, 0, file_name);
    struct stat status {};
    if (::fstat(fd, &status) != 0) return std::unexpected(read_error(file_name));
    if (!S_ISREG(status.st_mode)) return std::unexpected(not_regular_file_error(file_name));
    file.size_ = static_cast<std::uint64_t>(status.st_size);
    return file;
}

RegularFile::RegularFile(int fd, std::uint64_t size, std::string file_name)
    : fd_(fd), size_(size), file_name_(std::move(file_name)) {}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(other.fd_), size_(other.size_), file_name_(std::move(other.file_name_)) {
    // Without this both destructors would close the same number, which might belong to another
    // file by then.
    other.fd_ = -1;
}

RegularFile::~RegularFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool RegularFile::read_at(std::uint64_t offset, std::span<char> buffer) const {
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t got = ::pread(fd_, buffer.data() + done, buffer.size() - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        // Reaching the end early is a failure: 20 bytes at offset 90 of a 100-byte file read 10,
        // then 0, and give false with the buffer partly filled.
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

std::expected<std::size_t, std::string> RegularFile::read_some(std::span<char> buffer) {
    while (true) {
        const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) return std::unexpected(read_error(file_name_));
    }
}

}  // namespace trolvin
