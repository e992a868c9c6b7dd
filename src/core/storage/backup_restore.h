#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/json_strict.h"
#include "core/support/app_context.h"
#include "core/support/result.h"

namespace trolvin {

// One backup of the backup folder as the settings page lists it.
struct BackupListing {
    std::string file;                      // the name alone
    std::optional<std::string> created_at; // "2025-03-07T14:15:02", local time, from the name's time stamp
    std::uint64_t size = 0;                // bytes of the file itself
    std::optional<std::int64_t> spools;    // none when the file is not sound
    bool sound = false;                    // passes quick_check and has the inventory's tables
    std::optional<std::string> reason;     // none when the backup predates kept reasons
};

// Every backup of the folder, newest first, in the order pruning counts them
// (backups_oldest_first). Each is opened read-only; nothing is changed.
Result<std::vector<BackupListing>> list_backups(const AppContext& app);

// Puts the backup `file` (a name the listing gives, and a sound one) in the
// database's place. A backup of the current state is taken first; its pruning
// keeps `file`. The pages are
// copied through SQLite's online backup into the live database, inside one of
// its write transactions: other connections wait or see the old state, and a
// process that dies half-way leaves a journal that rolls the old state back.
Result<void> restore_backup(AppContext& app, std::string_view file);

OrderedJson to_answer(const std::vector<BackupListing>& backups);

}  // namespace trolvin
