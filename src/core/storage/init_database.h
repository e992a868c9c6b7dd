#pragma once

#include <expected>
#include <string>

#include "core/support/app_context.h"

namespace trolvin {

// Start-up initialisation: relocation, automatic backup of an old layout, every
// table brought to the current layout, the catalogue start-up, schema version.
std::expected<void, std::string> init_database(AppContext& app);

}  // namespace trolvin
