// Placeholder until the catalogue conversion lands; replaced by its real implementation.
#include "legacy_catalogue.h"

namespace trolvin {
std::expected<void, std::string> convert_legacy_templates(SQLite::Database&) { return {}; }
std::expected<void, std::string> fill_seed_keys(SQLite::Database&) { return {}; }
}  // namespace trolvin
