#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

namespace trolvin {

// A regular file opened for reading. Opening does not block on a FIFO or a
// device, and anything that is not a regular file is refused by the type of
// the opened descriptor, so a path swapped after a check cannot slip through.
// (Reads of a regular file ignore the non-blocking flag.) POSIX; a Windows
// port brings its own.
class RegularFile {
public:
    // Errors are the texts a user sees, naming the file without its folder.
    static std::expected<RegularFile, std::string> open(const std::filesystem::path& path);

    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&&) = delete;
    RegularFile(const RegularFile&) = delete;
    ~RegularFile();

    std::uint64_t size() const { return size_; }
    const std::string& file_name() const { return file_name_; }
    // Fills `buffer` from `offset`; false when the file cannot give that many bytes.
    bool read_at(std::uint64_t offset, std::span<char> buffer) const;
    // Reads the next bytes in order: 0 at the end, an error text on failure.
    std::expected<std::size_t, std::string> read_some(std::span<char> buffer);

private:
    RegularFile(int fd, std::uint64_t size, std::string file_name);

    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::string file_name_;
};

}  // namespace trolvin
