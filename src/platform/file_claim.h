#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <system_error>

namespace trolvin::platform {

// Marks a file as being written by this program for as long as the claim
// lives, so that another program can tell it from the leftover of one that was
// killed. The mark is an advisory lock, which the system drops however the
// program ends.
class FileClaim {
public:
    // Creates `file`, which must not exist yet, and claims it.
    static std::expected<FileClaim, std::error_code> create(const std::filesystem::path& file);

    FileClaim(FileClaim&& other) noexcept;
    FileClaim& operator=(FileClaim&& other) noexcept;
    ~FileClaim();

private:
    struct Handle;
    explicit FileClaim(std::unique_ptr<Handle> handle);
    std::unique_ptr<Handle> handle_;
};

// Whether a running program holds a claim on `file`.
bool is_claimed(const std::filesystem::path& file);

}  // namespace trolvin::platform
