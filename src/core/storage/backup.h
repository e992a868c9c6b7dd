#pragma once

#include <ctime>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/support/app_context.h"

namespace trolvin {

inline constexpr int kBackupsKept = 5;

std::expected<std::filesystem::path, std::string> get_backup_dir(const AppContext& app);

// Copies the database (and its companions) into the backup folder, named by the
// local time `now`, then prunes the folder. Answers the new file's name.
std::expected<std::string, std::string> create_backup(const AppContext& app, std::string_view reason,
                                                      std::time_t now);
std::expected<std::string, std::string> create_backup(const AppContext& app, std::string_view reason);

// Keeps the newest backups by file name; deletes the older ones with their companions.
std::expected<void, std::string> cleanup_old_backups(const std::filesystem::path& dir);

std::expected<std::string, std::string> create_manual_backup(const AppContext& app);
std::expected<std::string, std::string> get_backup_dir_path(const AppContext& app);

}  // namespace trolvin
