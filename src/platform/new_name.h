#pragma once

#include <expected>
#include <filesystem>
#include <system_error>

namespace trolvin::platform {

// Gives `from` the name `to`, but only if no entry has that name yet: an
// existing one, whoever made it and however recently, is never replaced
// (std::errc::file_exists then). Both lie in the same folder.
std::expected<void, std::error_code> rename_without_replacing(const std::filesystem::path& from,
                                                              const std::filesystem::path& to);

}  // namespace trolvin::platform
