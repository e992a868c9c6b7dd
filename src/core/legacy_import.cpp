// Placeholder until the legacy import lands; replaced by its real implementation.
#include "legacy_import.h"

namespace trolvin {
std::expected<std::string, std::string> manual_migrate_json(const AppContext&) { return std::string("todo"); }
}  // namespace trolvin
