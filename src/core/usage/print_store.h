#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "core/json/json_fields.h"
#include "core/records/record_fields.h"
#include "core/support/app_context.h"
#include "core/support/result.h"
#include "core/usage/local_dates.h"
#include "core/usage/print_record.h"

namespace trolvin {

// The print commands. Each change of a print changes the remaining weight of
// every spool it touches, with a "used" event per spool, in one transaction.
// A usage keeps its spool id when the spool is deleted: such a usage may stay
// in the print unchanged or be removed (there is no spool to give grams back
// to), but no grams can be moved onto a spool that is gone.

// Records the print and takes its grams off its spools: the stored print.
Result<Print> record_print(const AppContext& app, const Print& print);
// The same inside the caller's write transaction, so that what else the caller
// writes (a printer's job key) commits with it. SQLite's exceptions pass.
Result<Print> insert_print(SQLite::Database& db, const Print& print);
// Moves exactly the difference per spool, also from one spool to another.
Result<Print> update_print(const AppContext& app, const Print& print);
// Gives the print's grams back to its spools.
Result<void> delete_print(const AppContext& app, std::uint64_t id);

struct PrintFilter {
    std::optional<std::string> from;  // local dates, both days included
    std::optional<std::string> to;
    std::optional<std::uint64_t> spool_id;
    std::optional<std::uint64_t> project_id;
    std::optional<std::uint64_t> limit;
    // The page continues after this print.
    std::optional<std::uint64_t> before_id;
};

// The arguments of get_prints, one field per key.
inline constexpr auto kPrintFilterFields = record_fields<PrintFilter>(
    "get_prints arguments",
    field(&PrintFilter::from, "from", optional_local_date),
    field(&PrintFilter::to, "to", optional_local_date),
    field(&PrintFilter::spool_id, "spool_id", optional_u64),
    field(&PrintFilter::project_id, "project_id", optional_u64),
    field(&PrintFilter::limit, "limit", optional_u64),
    field(&PrintFilter::before_id, "before_id", optional_u64));

// Newest first (by printed_at, then id).
Result<std::vector<Print>> get_prints(const AppContext& app, const PrintFilter& filter);

// The print's usages, grams and cost from its stored usages.
void complete_from(Print& print, const std::vector<StoredUsage>& usages);

// "Druck 4 nicht gefunden"
std::string print_not_found(std::uint64_t id);
// "Drucker 2 nicht gefunden"
std::string printer_not_found(std::uint64_t id);

}  // namespace trolvin
