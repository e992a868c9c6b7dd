#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>

namespace trolvin::platform {

// The error of an operation that expected a regular file and found something
// else there: a named pipe, a device or a socket (a folder is EISDIR). Its
// message is "keine reguläre Datei".
std::error_code not_a_regular_file();

// A file the user names, or may have replaced, opened for reading. Only a
// regular file is opened: it is opened without waiting (a named pipe would
// wait for a writer forever) and the opened file's type is checked, so a path
// swapped after a look cannot slip through.
class RegularFile {
public:
    // Errors are the system's; a folder is EISDIR, anything else that is no
    // regular file not_a_regular_file().
    static std::expected<RegularFile, std::error_code> open(const std::filesystem::path& path);

    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&&) = delete;
    RegularFile(const RegularFile&) = delete;
    ~RegularFile();

    std::uint64_t size() const { return size_; }
    // Fills `buffer` from `offset`; false when the file cannot give that many bytes.
    bool read_at(std::uint64_t offset, std::span<char> buffer) const;
    // Reads the next bytes in order: 0 at the end.
    std::expected<std::size_t, std::error_code> read_some(std::span<char> buffer);
    // Everything from the current position to the end.
    std::expected<std::string, std::error_code> read_rest();

private:
    RegularFile(int handle, std::uint64_t size) : handle_(handle), size_(size) {}

    int handle_ = -1;
    std::uint64_t size_ = 0;
};

// Reads a whole regular file, as RegularFile opens it.
std::expected<std::string, std::error_code> read_regular_file(const std::filesystem::path& file);

}  // namespace trolvin::platform
