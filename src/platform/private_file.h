#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace trolvin::platform {

// Replaces `file` with `content`, readable and writable by the user alone from
// the moment it exists (never readable by others in between): written beside
// it, synced, renamed over it.
std::expected<void, std::string> write_private_file(const std::filesystem::path& file, std::string_view content);

// Makes such a file (a private key) only when nothing is at `file` yet: written
// beside it the same way, then linked into place, so that of two programs
// making it at once the first one's stays. Answers false when a file was there.
std::expected<bool, std::string> create_private_file(const std::filesystem::path& file, std::string_view content);

// Whether the file is a regular file of this user that nobody else may read or write.
std::expected<bool, std::string> is_private_file(const std::filesystem::path& file);

}  // namespace trolvin::platform
