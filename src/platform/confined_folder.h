#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

namespace trolvin::platform {

// Files below one folder, reached so that nothing outside it can be touched.
// The folder is opened once; every path is then resolved relative to that open
// folder in one step that refuses symbolic links and "..", so another process
// that swaps a folder for a link while an operation runs cannot lead it
// outside. Only regular files are read or replaced, and a write goes to a
// temporary file beside the target that then takes the target's place.
//
// Errors are the system's, with three of their own meaning: a symbolic link on
// the way is std::errc::too_many_symbolic_link_levels, a path that leaves the
// folder (absolute, or with "..") std::errc::cross_device_link, and something
// that is not a regular file not_a_regular_file().
class ConfinedFolder {
public:
    // How a path is resolved: by the kernel in one call where it offers that,
    // or one component at a time (where it does not, and for tests).
    enum class Resolution { kernel_when_available, component_walk };

    static std::expected<ConfinedFolder, std::error_code> open(
        const std::filesystem::path& folder, Resolution resolution = Resolution::kernel_when_available);

    ConfinedFolder(ConfinedFolder&& other) noexcept;
    ConfinedFolder& operator=(ConfinedFolder&& other) noexcept;
    ~ConfinedFolder();

    // Whether something (not a link) exists at `relative`.
    std::expected<bool, std::error_code> exists(std::string_view relative) const;
    std::expected<std::string, std::error_code> read_text(std::string_view relative) const;
    // Creates the file or replaces its whole content; the folder it lies in must exist.
    std::expected<void, std::error_code> write_text(std::string_view relative, std::string_view contents) const;

private:
    struct Handle;
    explicit ConfinedFolder(std::unique_ptr<Handle> handle);
    std::unique_ptr<Handle> handle_;
};

}  // namespace trolvin::platform
