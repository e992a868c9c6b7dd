/*
 * Both writers build a complete 0600 file beside the target through write_partial and differ in
 * how they publish it. write_private_file renames it over whatever is there, while
 * create_private_file hard-links it, which fails when the name is taken. The folder is synced
 * last, and a failure of that sync is not reported.
 */
#include "platform/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/file_sync.h"

namespace trolvin::platform {

namespace {

std::string failure(std::string_view what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

// Writes `content` into a new file at `partial` that only the user may read
// and write, synced; nothing is left there on failure.
std::expected<void, std::string> write_partial(const std::filesystem::path& partial, std::string_view content) {
    ::unlink(partial.c_str());
    // O_EXCL fails if anything took the name again after the unlink, so the content goes only into
    // a file made here.
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return std::unexpected(failure("cannot create " + partial.string(), errno));
    // The umask can only narrow the rights asked for at creation; these are exact.
    if (::fchmod(fd, 0600) != 0) {
        // Saved first, since close and unlink may overwrite errno.
        const int error = errno;
        ::close(fd);
        ::unlink(partial.c_str());
        return std::unexpected(failure("cannot restrict " + partial.string(), error));
    }
    std::size_t written = 0;
    // write may take fewer bytes than offered: if 4 of 10 are taken, the next round offers 6 from
    // offset 4.
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            ::unlink(partial.c_str());
            return std::unexpected(failure("cannot write " + partial.string(), error));
        }
        written += static_cast<std::size_t>(n);
    }
    const bool synced = ::fsync(fd) == 0;
    const int sync_error = errno;
    ::close(fd);
    if (!synced) {
        ::unlink(partial.c_str());
        return std::unexpected(failure("cannot sync " + partial.string(), sync_error));
    }
    return {};
}

}  // namespace

std::expected<void, std::string> write_private_file(const std::filesystem::path& file, std::string_view content) {
    std::filesystem::path partial = file;
    partial += ".partial";
    if (auto written = write_partial(partial, content); !written) return written;
    // Both names share a folder, so the rename is one step: a reader finds the old content or all
    // of the new.
    if (::rename(partial.c_str(), file.c_str()) != 0) {
        const int error = errno;
        ::unlink(partial.c_str());
        return std::unexpected(failure("cannot replace " + file.string(), error));
    }
    (void)sync_folder(file.parent_path());
    return {};
}

std::expected<bool, std::string> create_private_file(const std::filesystem::path& file, std::string_view content) {
    std::filesystem::path partial = file;
    // The process id keeps two programs creating the same file out of each other's partial one.
    partial += ".partial." + std::to_string(::getpid());
    if (auto written = write_partial(partial, content); !written) return std::unexpected(written.error());
    const bool linked = ::link(partial.c_str(), file.c_str()) == 0;
    const int link_error = errno;
    ::unlink(partial.c_str());
    // A taken name is an answer, not an error: EEXIST ends in false.
    if (!linked && link_error != EEXIST) return std::unexpected(failure("cannot create " + file.string(), link_error));
    (void)sync_folder(file.parent_path());
    return linked;
}

std::expected<bool, std::string> is_private_file(const std::filesystem::path& file) {
    struct stat status {};
    if (::lstat(file.c_str(), &status) != 0) return std::unexpected(failure("cannot look at " + file.string(), errno));
    // lstat does not follow a symbolic link, so a link is answered false. Mode 0640 & 077 leaves
    // 040 and fails; 0600 leaves 0.
    return S_ISREG(status.st_mode) && (status.st_mode & 077) == 0 && status.st_uid == ::geteuid();
}

}  // namespace trolvin::platform
