#include "platform/private_file.h"

#include <fcntl.h>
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

}  // namespace

std::expected<void, std::string> write_private_file(const std::filesystem::path& file, std::string_view content) {
    std::filesystem::path partial = file;
    partial += ".partial";
    ::unlink(partial.c_str());
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return std::unexpected(failure("cannot create " + partial.string(), errno));
    std::size_t written = 0;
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
    if (::rename(partial.c_str(), file.c_str()) != 0) {
        const int error = errno;
        ::unlink(partial.c_str());
        return std::unexpected(failure("cannot replace " + file.string(), error));
    }
    (void)sync_folder(file.parent_path());
    return {};
}

}  // namespace trolvin::platform
