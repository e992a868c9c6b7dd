/*
 * Reads regular files and writes whole buffers through raw descriptors, turning failures into
 * error codes. RegularFile::open checks the type on the opened descriptor and hands it to the
 * object, which closes it at the end. read_some and read_rest share the descriptor's position,
 * while read_at leaves it alone. Calls interrupted by a signal are repeated.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <array>

#include "platform/linux/posix_files.h"
#include "platform/regular_file.h"

namespace trolvin::platform {

namespace {

class FileKindCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "file kind"; }
    std::string message(int) const override { return "keine reguläre Datei"; }
};

}  // namespace

// An error_code points to its category and compares it by address, so one static object serves all
// calls. The value is 1 because 0 would read as success.
std::error_code not_a_regular_file() {
    static const FileKindCategory category;
    return std::error_code(1, category);
}

namespace posix {

std::expected<std::string, std::error_code> read_regular(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return std::unexpected(last_error());
    if (S_ISDIR(status.st_mode)) return std::unexpected(std::make_error_code(std::errc::is_a_directory));
    if (!S_ISREG(status.st_mode)) return std::unexpected(not_a_regular_file());
    std::string content;
    // The size is only a hint for the allocation: the loop below reads until the end, so a file
    // that grows or reports size 0 is still read whole.
    if (status.st_size > 0) content.reserve(static_cast<std::size_t>(status.st_size));
    std::array<char, 64 * 1024> buffer{};
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::unexpected(last_error());
        if (got == 0) return content;
        content.append(buffer.data(), static_cast<std::size_t>(got));
    }
}

std::expected<void, std::error_code> write_all(int fd, std::string_view text) {
    // If write takes 4 of 10 bytes, the next round offers the remaining 6.
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return std::unexpected(last_error());
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

}  // namespace posix

std::expected<RegularFile, std::error_code> RegularFile::open(const std::filesystem::path& path) {
    posix::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) return std::unexpected(posix::last_error());
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) return std::unexpected(posix::last_error());
    if (S_ISDIR(status.st_mode)) return std::unexpected(std::make_error_code(std::errc::is_a_directory));
    if (!S_ISREG(status.st_mode)) return std::unexpected(not_a_regular_file());
    // From here the RegularFile owns the descriptor; without release(), fd would close it on
    // return.
    const int handle = fd.get();
    fd.release();
    return RegularFile(handle, static_cast<std::uint64_t>(status.st_size));
}

RegularFile::RegularFile(RegularFile&& other) noexcept : handle_(other.handle_), size_(other.size_) {
    other.handle_ = -1;
}

RegularFile::~RegularFile() {
    if (handle_ >= 0) ::close(handle_);
}

// With 100 bytes wanted at offset 50 and 60 delivered, the next pread asks for 40 at offset 110.
// An empty buffer succeeds without reading.
bool RegularFile::read_at(std::uint64_t offset, std::span<char> buffer) const {
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t got =
            ::pread(handle_, buffer.data() + done, buffer.size() - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        // End of file and a read error both answer false; the buffer may then be partly filled.
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// An empty buffer also yields 0, which a caller can't tell from the end of the file.
std::expected<std::size_t, std::error_code> RegularFile::read_some(std::span<char> buffer) {
    for (;;) {
        const ssize_t got = ::read(handle_, buffer.data(), buffer.size());
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) return std::unexpected(posix::last_error());
    }
}

std::expected<std::string, std::error_code> RegularFile::read_rest() { return posix::read_regular(handle_); }

std::expected<std::string, std::error_code> read_regular_file(const std::filesystem::path& file) {
    auto opened = RegularFile::open(file);
    if (!opened) return std::unexpected(opened.error());
    return opened->read_rest();
}

}  // namespace trolvin::platform
