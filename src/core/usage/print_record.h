#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/json_fields.h"
#include "core/json/json_strict.h"
#include "core/records/record_fields.h"
#include "core/records/record_table.h"
#include "core/support/result.h"

namespace trolvin {

// Grams drawn from one spool by a print.
struct PrintUsage {
    std::uint64_t spool_id = 0;
    double grams = 0;

    bool operator==(const PrintUsage&) const = default;
};

inline constexpr auto kPrintUsageFields = record_fields<PrintUsage>(
    "struct PrintUsage", field(&PrintUsage::spool_id, "spool_id", required_u64),
    field(&PrintUsage::grams, "grams", required_f64));

OrderedJson answer_value(const std::vector<PrintUsage>& usages);
// The list under `key`: at least one usage, each with grams above 0.
Result<std::vector<PrintUsage>> required_usages(const Json& object, std::string_view key);

// One print: when (local "YYYY-MM-DDTHH:MM"), how long (null: not known),
// "done", "failed" or "cancelled" (a failed or cancelled print used filament
// too), and the spools it drew from. Notes, project and duration may be left
// out. `grams` and `cost` are worked out from the usages; `cost` is null
// unless every usage's price per gram was known. `printer_id` names the
// printer that reported it; null for a print entered by hand.
struct Print {
    std::optional<std::uint64_t> id;
    std::string name;
    std::string printed_at;
    std::optional<std::uint32_t> duration_s;
    std::string status;
    std::string notes;
    std::optional<std::uint64_t> project_id;
    std::vector<PrintUsage> usages;
    double grams = 0;
    std::optional<double> cost;
    std::optional<std::uint64_t> printer_id;

    bool operator==(const Print&) const = default;
};

inline constexpr auto kPrintFields = record_fields<Print>(
    "struct Print",
    row_id(&Print::id, "id"),
    field(&Print::name, "name", required_string),
    field(&Print::printed_at, "printed_at", required_string),
    field(&Print::duration_s, "duration_s", optional_u32).stored_as("duration_seconds"),
    field(&Print::status, "status", required_string),
    field(&Print::notes, "notes", string_or_empty),
    field(&Print::project_id, "project_id", optional_u64),
    field(&Print::usages, "usages", required_usages).not_stored(),
    field(&Print::grams, "grams", required_f64).computed(),
    field(&Print::cost, "cost", optional_f64).computed(),
    field(&Print::printer_id, "printer_id", optional_u64));

inline constexpr auto kPrintTable = table("prints", kPrintFields, {.order_by = "", .stamped_on_update = "updated_at"});

// A usage as stored: with its print, the print's time, and the spool's
// material and price per gram when it was recorded, so the history and the
// costs outlive a change or deletion of the spool.
struct StoredUsage {
    std::optional<std::uint64_t> id;
    std::uint64_t print_id = 0;
    std::uint64_t spool_id = 0;
    double grams = 0;
    std::string printed_at;
    std::string material;
    std::optional<double> price_per_gram;
};

inline constexpr auto kStoredUsageFields = record_fields<StoredUsage>(
    "struct StoredUsage",
    row_id(&StoredUsage::id, "id"),
    field(&StoredUsage::print_id, "print_id", required_u64),
    field(&StoredUsage::spool_id, "spool_id", required_u64),
    field(&StoredUsage::grams, "grams", required_f64),
    field(&StoredUsage::printed_at, "printed_at", required_string),
    field(&StoredUsage::material, "material", required_string),
    field(&StoredUsage::price_per_gram, "price_per_gram", optional_f64));

inline constexpr auto kStoredUsageTable = table("print_usages", kStoredUsageFields);

using InsertPrint = InsertRow<kPrintTable>;
using UpdatePrint = UpdateRow<kPrintTable>;
using DeletePrint = DeleteRow<kPrintTable>;
using SelectPrint = SelectRows<kPrintTable>;
using InsertStoredUsage = InsertRow<kStoredUsageTable>;
struct UsagesOfPrintTail {
    static constexpr std::string_view text = "WHERE print_id = ?1 ORDER BY id";
};
using SelectUsagesOfPrint = SelectRowsWhere<kStoredUsageTable, UsagesOfPrintTail>;

// The first such value of a print decoded from `sent`: a blank name, a time
// that is not a local date and time, an unknown status.
std::optional<RecordFault> print_fault(const Json& sent, const Print& print);

// The print under `key`, checked: a name, a local date and time, a known status.
Result<Print> required_print(const Json& object, std::string_view key);
// The same for a print that is stored already: its id is required.
Result<Print> required_stored_print(const Json& object, std::string_view key);

OrderedJson to_answer(const Print& print);
OrderedJson to_answer(const std::vector<Print>& prints);

}  // namespace trolvin
