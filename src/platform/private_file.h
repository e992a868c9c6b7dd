#pragma once

#include <expected>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace trolvin::platform {

// Makes a file only the user may read or write (a private key), when nothing
// is at `file` yet. It is written beside the target with those rights from its
// first byte, synced, then linked into place, so it is never readable by
// others, appears whole or not at all, and of two programs making it at once
// the first one's stays. Answers false when a file was there already.
std::expected<bool, std::error_code> create_private_file(const std::filesystem::path& file, std::string_view bytes);

// Whether the file is a regular file of this user that nobody else may read or write.
std::expected<bool, std::error_code> is_private_file(const std::filesystem::path& file);

}  // namespace trolvin::platform
