#pragma once

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/inventory/spool_record.h"
#include "core/support/app_context.h"
#include "core/support/result.h"

namespace trolvin {

// The inventory's commands on the `spools` table.
Result<std::vector<Spool>> get_spools(const AppContext& app);
// The answer of get_spools as JSON text, written row by row as the rows are
// read: the same bytes as answer_text(get_spools(app)), without holding the list.
Result<std::string> get_spools_answer(const AppContext& app);
// One stored spool, as get_spools lists it.
Result<Spool> get_spool(const AppContext& app, std::uint64_t id);
// Inserts a spool without id, or replaces the stored one. With `base`, the
// record as the sender read it, only the fields whose sent value differs from
// `base` are written: the others keep what is stored now.
Result<Spool> save_spool(const AppContext& app, Spool spool, const std::optional<Spool>& base = std::nullopt);
// The same inside the caller's write transaction; SQLite's exceptions pass.
Result<Spool> store_spool(SQLite::Database& db, Spool spool, const std::optional<Spool>& base = std::nullopt);
Result<void> delete_spool(const AppContext& app, std::uint64_t id);
// Sets the spool's counts of full spools and refills on the shelf; answers the stored spool.
Result<Spool> set_stock(const AppContext& app, std::uint64_t id, std::uint32_t spools, std::uint32_t refills);
// A new spool of the same filament, full, with an automatic label; answers it.
Result<Spool> duplicate_spool(const AppContext& app, std::uint64_t id);

}  // namespace trolvin
