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

}  // namespace trolvin::platform
