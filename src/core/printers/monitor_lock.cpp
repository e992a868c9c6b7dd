/*
 * Builds the lock file's path inside the data directory, passing a failed lookup on.
 */
#include "core/printers/monitor_lock.h"

#include "core/storage/data_dir.h"

namespace trolvin {

Result<std::filesystem::path> monitor_lock_path(const AppContext& app) {
    auto dir = get_data_dir(app);
    if (!dir) return std::unexpected(dir.error());
    return *dir / "monitor.lock";
}

}  // namespace trolvin
