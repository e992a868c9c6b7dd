#include "platform/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/file_sync.h"
#include "platform/linux/posix_files.h"

namespace trolvin::platform {

std::expected<bool, std::error_code> create_private_file(const std::filesystem::path& file, std::string_view bytes) {
    std::filesystem::path beside = file;
    beside += ".new." + std::to_string(::getpid());
    ::unlink(beside.c_str());
    {
        posix::UniqueFd fd(::open(beside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!fd) return std::unexpected(posix::last_error());
        // The umask can only narrow the rights asked for at creation; this
        // makes them exactly owner read and write.
        if (::fchmod(fd.get(), 0600) != 0 || !posix::write_all(fd.get(), bytes) || ::fsync(fd.get()) != 0) {
            const std::error_code failure = posix::last_error();
            ::unlink(beside.c_str());
            return std::unexpected(failure);
        }
    }
    const bool linked = ::link(beside.c_str(), file.c_str()) == 0;
    const std::error_code link_failure = posix::last_error();
    ::unlink(beside.c_str());
    if (!linked && link_failure != std::errc::file_exists) return std::unexpected(link_failure);
    if (auto synced = sync_folder(file.parent_path()); !synced) return std::unexpected(synced.error());
    return linked;
}

std::expected<bool, std::error_code> is_private_file(const std::filesystem::path& file) {
    struct stat status {};
    if (::lstat(file.c_str(), &status) != 0) return std::unexpected(posix::last_error());
    return S_ISREG(status.st_mode) && (status.st_mode & 077) == 0 && status.st_uid == ::geteuid();
}

}  // namespace trolvin::platform
