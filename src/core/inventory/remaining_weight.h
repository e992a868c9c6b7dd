#pragma once

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <string>

#include "core/inventory/spool_record.h"
#include "core/support/app_context.h"
#include "core/support/result.h"

namespace trolvin {

// A weigh-in: the remaining weight becomes `gross` − the spool's empty weight.
// A gross weight below the empty weight is refused. Answers the stored spool.
Result<Spool> weigh_spool(const AppContext& app, std::uint64_t id, double gross);
// A correction of the remaining weight to `grams`. Answers the stored spool.
Result<Spool> set_remaining(const AppContext& app, std::uint64_t id, double grams);

inline constexpr char kSetRemainingSql[] =
    "UPDATE spools SET weight_remaining = ?1, updated_at = CURRENT_TIMESTAMP WHERE id = ?2";

// Stores the remaining weight of spool `id`, inside the caller's transaction;
// throws SQLite::Exception.
void store_remaining(SQLite::Database& db, std::int64_t id, double grams);

// "180 g", "180,5 g": a weight in an error text.
std::string grams_text(double grams);

}  // namespace trolvin
