#pragma once

#include <expected>
#include <string>

#include "core/support/app_context.h"

namespace trolvin {

// Imports a legacy spools.json from the data directory into an empty inventory
// and moves the file aside. Success is one of the German status texts.
std::expected<std::string, std::string> manual_migrate_json(const AppContext& app);

}  // namespace trolvin
