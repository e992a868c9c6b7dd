#pragma once

#include <filesystem>

#include "core/support/app_context.h"
#include "core/support/result.h"

namespace trolvin {

// "<data dir>/monitor.lock": a running `trolvin monitor` holds a lock on it,
// so that the window opens no second connection to the printers.
Result<std::filesystem::path> monitor_lock_path(const AppContext& app);

}  // namespace trolvin
