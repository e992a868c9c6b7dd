#include "platform/new_name.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include "platform/linux/posix_files.h"

namespace trolvin::platform {

std::expected<void, std::error_code> rename_without_replacing(const std::filesystem::path& from,
                                                              const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    if (errno != EINVAL && errno != ENOSYS) return std::unexpected(posix::last_error());
    // A file system without the flag: a second link fails as well when the name is taken.
    if (::link(from.c_str(), to.c_str()) != 0) return std::unexpected(posix::last_error());
    if (::unlink(from.c_str()) != 0) return std::unexpected(posix::last_error());
    return {};
}

}  // namespace trolvin::platform
