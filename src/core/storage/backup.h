#pragma once

#include <ctime>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/storage/database_snapshot.h"
#include "core/support/app_context.h"

namespace trolvin {

inline constexpr int kBackupsKept = 5;

std::expected<std::filesystem::path, std::string> get_backup_dir(const AppContext& app);

// An entry of the backup folder that is a backup: "trolvin_….db".
bool counts_as_backup(const std::filesystem::path& entry);

// Why a backup was made ("manuell", "vor Wiederherstellung", "vor Migration"),
// kept in "<backup>.reason" beside it and removed with it by the rotation.
inline constexpr std::size_t kMaxReasonBytes = 200;
std::filesystem::path reason_path(const std::filesystem::path& backup);
// None when the backup has no readable reason (made before reasons were kept).
std::optional<std::string> read_backup_reason(const std::filesystem::path& backup);

// The local time a backup's name carries: "trolvin_2025-03-07_141502.db" ->
// "2025-03-07T14:15:02"; the second backup of that second is
// "trolvin_2025-03-07_141502_2.db". None for a name without one.
std::optional<std::string> backup_name_time(const std::string& name);

// The backups among `entries`, oldest first: by the time each was made, which
// is its name's time unless the name lies after the file's own modification
// time (a clock set back, a name from elsewhere): then it is that modification
// time. Backups of the same second follow their number.
std::vector<std::filesystem::path> backups_oldest_first(std::vector<std::filesystem::path> entries);

// Copies the database (and its companions) into the backup folder, named by the
// local time `now` (with a number when that name is taken: a backup never
// replaces another), then prunes the folder, never removing the new file nor
// `kept`. Answers the new file's name. The copy is read back with quick_check
// unless `check` says otherwise (database_snapshot.h).
std::expected<std::string, std::string> create_backup(const AppContext& app, std::string_view reason,
                                                      std::time_t now, std::string_view kept = {},
                                                      SnapshotCheck check = SnapshotCheck::read_back);
std::expected<std::string, std::string> create_backup(const AppContext& app, std::string_view reason);

// Keeps the newest backups (backups_oldest_first) and the ones named in `kept`;
// deletes the older ones with their companions.
std::expected<void, std::string> cleanup_old_backups(const std::filesystem::path& dir,
                                                     std::span<const std::string_view> kept = {});

std::expected<std::string, std::string> create_manual_backup(const AppContext& app);
std::expected<std::string, std::string> get_backup_dir_path(const AppContext& app);

}  // namespace trolvin
