/*
 * Reads, checks and writes files below one opened folder without following links on the way. A
 * relative path is first split and checked, then resolved from the folder's descriptor, by openat2
 * or, where the kernel does not offer it, by a walk that opens one folder at a time. Checks and
 * writes open the parent folder and work on the last name inside it, while reading hands the
 * kernel the whole path at once. Writing fills a temporary file in the same parent and renames it
 * over the target.
 */
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <atomic>
#include <optional>
#include <random>
#include <vector>

#include "platform/confined_folder.h"
#include "platform/linux/posix_files.h"
#include "platform/regular_file.h"

namespace trolvin::platform {

using posix::last_error;
using posix::UniqueFd;

struct ConfinedFolder::Handle {
    UniqueFd folder;
    Resolution resolution;
};

namespace {

std::error_code error_of(std::errc code) { return std::make_error_code(code); }

// A path split into its components. Absolute paths and ".." leave the folder;
// "." and empty components name nothing of their own.
struct RelativePath {
    std::vector<std::string> parents;
    std::string name;

    // Joins the cleaned components: parents "a" and "b" give "a/b", no parents give an empty text.
    std::string parent_text() const {
        std::string text;
        for (const std::string& part : parents) text += (text.empty() ? "" : "/") + part;
        return text;
    }
    std::string text() const { return parents.empty() ? name : parent_text() + "/" + name; }
};

// Turns "a/./b//c.txt" into the parents "a" and "b" and the name "c.txt". A path such as "a/../b"
// is refused although it would end inside the folder. An empty path or "." leaves no name and is
// an invalid argument.
std::expected<RelativePath, std::error_code> split(std::string_view relative) {
    // The system calls take C strings and would stop at the null character, so a different path
    // from the one checked here would be opened.
    if (relative.find('\0') != std::string_view::npos) return std::unexpected(error_of(std::errc::invalid_argument));
    if (relative.starts_with('/')) return std::unexpected(error_of(std::errc::cross_device_link));
    std::vector<std::string> parts;
    while (!relative.empty()) {
        const std::size_t end = relative.find('/');
        const std::string_view part = relative.substr(0, end);
        relative = end == std::string_view::npos ? std::string_view() : relative.substr(end + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") return std::unexpected(error_of(std::errc::cross_device_link));
        parts.emplace_back(part);
    }
    if (parts.empty()) return std::unexpected(error_of(std::errc::invalid_argument));
    RelativePath path;
    path.name = std::move(parts.back());
    parts.pop_back();
    path.parents = std::move(parts);
    return path;
}

// Set once the kernel turned openat2 down; every later call walks.
std::atomic<bool> kernel_lacks_openat2 = false;

// openat2 beneath `folder` without following any link; nullopt when the kernel
// does not offer it (older kernels, or a sandbox that filters the call).
std::optional<std::expected<UniqueFd, std::error_code>> open_by_kernel(int folder, const std::string& path,
                                                                        int flags, mode_t mode = 0) {
    if (kernel_lacks_openat2) return std::nullopt;
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
    // openat2 rejects a mode that is not zero unless a file may be created.
    how.mode = (flags & O_CREAT) != 0 ? mode : 0;
    // The kernel reports a path that leaves the folder as EXDEV and a link as ELOOP, the same
    // errors that the class promises.
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
    const long fd = ::syscall(SYS_openat2, folder, path.c_str(), &how, sizeof how);
    if (fd >= 0) return UniqueFd(static_cast<int>(fd));
    // Only these two mean that the call is not available and lead to the walk. Another error is
    // the answer about the path itself and goes back to the caller.
    if (errno == ENOSYS || errno == EPERM) {
        kernel_lacks_openat2 = true;
        return std::nullopt;
    }
    return std::unexpected(last_error());
}

// The folder that holds the path's last component, opened component by
// component without following links.
std::expected<UniqueFd, std::error_code> walk_to_parent(int folder, const RelativePath& path) {
    // Empty as long as the walk is still at `folder`, which belongs to the caller.
    UniqueFd current;
    for (const std::string& part : path.parents) {
        const int from = current ? current.get() : folder;
        // O_NOFOLLOW covers only the last component of a path. Opening a single component per call
        // makes it hold for each of them.
        UniqueFd next(::openat(from, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next) {
            // Kept before fstatat below can overwrite errno.
            const std::error_code error = last_error();
            // A link to a folder fails as "not a folder"; it is a link all the same.
            struct stat status {};
            if (error == std::errc::not_a_directory && ::fstatat(from, part.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(status.st_mode)) {
                return std::unexpected(error_of(std::errc::too_many_symbolic_link_levels));
            }
            return std::unexpected(error);
        }
        current = std::move(next);
    }
    if (!current) {
        // The folder itself: a descriptor of its own, so the caller owns what it gets.
        UniqueFd same(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
        if (!same) return std::unexpected(last_error());
        return same;
    }
    return current;
}

std::expected<UniqueFd, std::error_code> open_parent(const ConfinedFolder::Resolution resolution, int folder,
                                                     const RelativePath& path) {
    if (resolution == ConfinedFolder::Resolution::kernel_when_available) {
        // The path needs "." for the folder itself, as an empty one would fail. The condition
        // tests only whether the kernel answered; an error in that answer is returned and not
        // tried again by the walk.
        if (auto opened = open_by_kernel(folder, path.parents.empty() ? "." : path.parent_text(),
                                         O_RDONLY | O_DIRECTORY)) {
            return std::move(*opened);
        }
    }
    return walk_to_parent(folder, path);
}

// What lies at `name` in `parent`, without following a link.
std::expected<std::optional<mode_t>, std::error_code> kind_of(int parent, const std::string& name) {
    struct stat status {};
    if (::fstatat(parent, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) return status.st_mode;
    // A missing entry is a result, not a failure: callers tell an empty optional from an error.
    if (errno == ENOENT) return std::optional<mode_t>();
    return std::unexpected(last_error());
}

// For "a.json" this gives a name like ".a.json.123.tmp". It lies beside the target, so the rename
// stays within one folder. Each thread has its own generator, which therefore needs no lock.
std::string temporary_name(const std::string& name) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    return "." + name + "." + std::to_string(random()) + ".tmp";
}

}  // namespace

// This and the members below are defined here because destroying the unique_ptr needs the complete
// Handle, which the header only declares.
ConfinedFolder::ConfinedFolder(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
ConfinedFolder::ConfinedFolder(ConfinedFolder&& other) noexcept = default;
ConfinedFolder& ConfinedFolder::operator=(ConfinedFolder&& other) noexcept = default;
ConfinedFolder::~ConfinedFolder() = default;

std::expected<ConfinedFolder, std::error_code> ConfinedFolder::open(const std::filesystem::path& folder,
                                                                    Resolution resolution) {
    // The folder itself may be reached through a link; links are refused only below it.
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) return std::unexpected(last_error());
    return ConfinedFolder(std::make_unique<Handle>(Handle{std::move(fd), resolution}));
}

std::expected<bool, std::error_code> ConfinedFolder::exists(std::string_view relative) const {
    auto path = split(relative);
    if (!path) return std::unexpected(path.error());
    auto parent = open_parent(handle_->resolution, handle_->folder.get(), *path);
    if (!parent) {
        // If a parent is missing or is a file, nothing can exist below it: "a/b.txt" gives false
        // when "a" is a regular file.
        if (parent.error() == std::errc::no_such_file_or_directory || parent.error() == std::errc::not_a_directory) {
            return false;
        }
        return std::unexpected(parent.error());
    }
    auto kind = kind_of(parent->get(), path->name);
    if (!kind) return std::unexpected(kind.error());
    // A link is reported as an error, whether or not its target exists.
    if (*kind && S_ISLNK(**kind)) return std::unexpected(error_of(std::errc::too_many_symbolic_link_levels));
    return kind->has_value();
}

std::expected<std::string, std::error_code> ConfinedFolder::read_text(std::string_view relative) const {
    auto path = split(relative);
    if (!path) return std::unexpected(path.error());
    // Opened without waiting: a named pipe is refused once it is open, not waited on.
    constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY;
    if (handle_->resolution == Resolution::kernel_when_available) {
        if (auto opened = open_by_kernel(handle_->folder.get(), path->text(), kFlags)) {
            if (!*opened) return std::unexpected(opened->error());
            return posix::read_regular((*opened)->get());
        }
    }
    auto parent = walk_to_parent(handle_->folder.get(), *path);
    if (!parent) return std::unexpected(parent.error());
    // The walk covered the parents only, so the last component needs its own O_NOFOLLOW; a link
    // there fails with ELOOP, as it does with openat2.
    UniqueFd file(::openat(parent->get(), path->name.c_str(), kFlags | O_NOFOLLOW | O_CLOEXEC));
    if (!file) return std::unexpected(last_error());
    return posix::read_regular(file.get());
}

std::expected<void, std::error_code> ConfinedFolder::write_text(std::string_view relative,
                                                                std::string_view contents) const {
    auto path = split(relative);
    if (!path) return std::unexpected(path.error());
    auto parent = open_parent(handle_->resolution, handle_->folder.get(), *path);
    if (!parent) return std::unexpected(parent.error());

    // Only a regular file is replaced; a link is not followed, and not replaced either.
    auto kind = kind_of(parent->get(), path->name);
    if (!kind) return std::unexpected(kind.error());
    if (*kind) {
        if (S_ISLNK(**kind)) return std::unexpected(error_of(std::errc::too_many_symbolic_link_levels));
        if (S_ISDIR(**kind)) return std::unexpected(error_of(std::errc::is_a_directory));
        if (!S_ISREG(**kind)) return std::unexpected(not_a_regular_file());
    }

    // Everything happens relative to the opened parent: a folder swapped for a
    // link meanwhile changes nothing about where the file goes.
    std::string temporary;
    UniqueFd file;
    // O_EXCL makes sure that the file is new and belongs to this call. Only a name already taken
    // leads to another try with a new random number; after eight of them the write fails with
    // file_exists.
    for (int attempt = 0; attempt < 8 && !file; ++attempt) {
        temporary = temporary_name(path->name);
        file = UniqueFd(::openat(parent->get(), temporary.c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!file && errno != EEXIST) return std::unexpected(last_error());
    }
    if (!file) return std::unexpected(error_of(std::errc::file_exists));
    // Removes the temporary file, so a failed write leaves the target as it was. The error is
    // passed in as an argument, so it is read before unlinkat can change errno.
    const auto discard = [&](std::error_code error) {
        ::unlinkat(parent->get(), temporary.c_str(), 0);
        return std::unexpected(error);
    };
    if (auto written = posix::write_all(file.get(), contents); !written) return discard(written.error());
    // Before the rename: otherwise a crash could leave the target's name on content that never
    // reached the disk.
    if (::fsync(file.get()) != 0) return discard(last_error());
    file.reset();
    // The rename replaces the target in one step, so a reader opening it finds either the old
    // content or the whole new one.
    if (::renameat(parent->get(), temporary.c_str(), parent->get(), path->name.c_str()) != 0) {
        return discard(last_error());
    }
    ::fsync(parent->get());
    // The result of syncing the folder is not checked, as the new content is already in place by
    // then.
    return {};
}

}  // namespace trolvin::platform
