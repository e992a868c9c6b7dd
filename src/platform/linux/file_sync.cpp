/*
 * Flushes a file or folder to storage through a short-lived read-only descriptor and fsync.
 */
#include <fcntl.h>

#include "platform/file_sync.h"
#include "platform/linux/posix_files.h"

namespace trolvin::platform {

namespace {

std::expected<void, std::error_code> sync_opened(const std::filesystem::path& path, int flags) {
    // O_NONBLOCK keeps a named pipe at this path from blocking the open.
    posix::UniqueFd fd(::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd) return std::unexpected(posix::last_error());
    if (::fsync(fd.get()) != 0) return std::unexpected(posix::last_error());
    return {};
}

}  // namespace

std::expected<void, std::error_code> sync_file(const std::filesystem::path& file) {
    return sync_opened(file, O_RDONLY);
}

// Syncing the folder persists its entries, such as a new or renamed file.
std::expected<void, std::error_code> sync_folder(const std::filesystem::path& folder) {
    return sync_opened(folder, O_RDONLY | O_DIRECTORY);
}

}  // namespace trolvin::platform
