/*
 * Claims a file by creating it and holding an exclusive flock on its descriptor. The lock lives as
 * long as the claim's handle, so it also ends when the process dies; the file itself stays.
 * is_claimed probes for that lock from outside.
 */
#include <fcntl.h>
#include <sys/file.h>

#include "platform/file_claim.h"
#include "platform/linux/posix_files.h"

namespace trolvin::platform {

struct FileClaim::Handle {
    posix::UniqueFd fd;
};

FileClaim::FileClaim(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
FileClaim::FileClaim(FileClaim&& other) noexcept = default;
FileClaim& FileClaim::operator=(FileClaim&& other) noexcept = default;
FileClaim::~FileClaim() = default;

std::expected<FileClaim, std::error_code> FileClaim::create(const std::filesystem::path& file) {
    // O_EXCL makes an existing file, even an unclaimed one, an error.
    posix::UniqueFd fd(::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!fd) return std::unexpected(posix::last_error());
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return std::unexpected(posix::last_error());
    return FileClaim(std::make_unique<Handle>(Handle{std::move(fd)}));
}

bool is_claimed(const std::filesystem::path& file) {
    posix::UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) return false;
    // Only EWOULDBLOCK counts as claimed; a shared lock won here goes with fd.
    return ::flock(fd.get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

}  // namespace trolvin::platform
