#pragma once

#include <string>
#include <vector>

#include "core/support/app_context.h"
#include "core/support/result.h"

namespace trolvin {

// The places spools are kept in, each once, as the editor offers them for
// "Lagerort": every stored location that is more than blanks, by its bytes.
Result<std::vector<std::string>> get_locations(const AppContext& app);

}  // namespace trolvin
