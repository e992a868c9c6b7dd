#pragma once

#include <expected>
#include <filesystem>
#include <system_error>

namespace trolvin::platform {

// Waits until a file's content has reached the disk, so that a rename that
// publishes it cannot leave an empty or partial file behind after a crash.
std::expected<void, std::error_code> sync_file(const std::filesystem::path& file);

// The same for a folder's entries, after a file was renamed inside it.
std::expected<void, std::error_code> sync_folder(const std::filesystem::path& folder);

}  // namespace trolvin::platform
