#pragma once

#include <filesystem>
#include <optional>

#include "core/network/inventory_address.h"
#include "core/support/app_context.h"
#include "core/support/result.h"

namespace trolvin {

// The other PC's inventory this window works on, kept until "Trennen": its
// address and certificate in `inventory_connection_path` (readable by the
// user alone), the device token in the desktop's Secret Service, or in that
// file where none answers. Never in the database.
Result<void> keep_inventory_connection(const AppContext& app, const InventoryAddress& connection);
Result<std::optional<InventoryAddress>> kept_inventory_connection(const AppContext& app);
Result<void> forget_inventory_connection(const AppContext& app);

// "<data dir>/inventory-connection.json", mode 0600.
Result<std::filesystem::path> inventory_connection_path(const AppContext& app);

}  // namespace trolvin
