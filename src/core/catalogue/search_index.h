#pragma once

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalogue/template_list_item.h"

namespace trolvin {

// Whether `filament_search` exists (it does only when SQLite offers FTS5).
bool search_index_exists(SQLite::Database& db);

// The index needs a rebuild: it exists and is empty, or was built for another bundle.
bool search_index_is_stale(SQLite::Database& db, std::string_view bundle_hash);

// Refills the index from the system catalogue in one transaction. Without the
// index table this succeeds without work.
std::expected<void, std::string> rebuild_search_index(SQLite::Database& db);

// Start-up refreshes: the first when the seeds are unchanged but the index is
// stale, the second after every successful synchronisation. On success both
// record the bundle hash as `fts_index_hash`; failures are only reported.
void refresh_index_for_unchanged_seeds(SQLite::Database& db, std::string_view bundle_hash);
void refresh_index_after_sync(SQLite::Database& db, std::string_view bundle_hash);

// Custom templates matching the text (LIKE), then system templates matching it
// (FTS5 query syntax, or LIKE without the index); the limit applies to each part.
std::expected<std::vector<TemplateListItem>, std::string> search_templates(SQLite::Database& db,
                                                                          std::string_view query,
                                                                          std::optional<std::int64_t> limit);

}  // namespace trolvin
