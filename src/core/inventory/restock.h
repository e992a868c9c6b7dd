#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/json_fields.h"
#include "core/records/record_fields.h"
#include "core/records/record_table.h"
#include "core/support/app_context.h"
#include "core/support/result.h"

namespace trolvin {

// The minimum stock of one filament. The filament's names are kept with it,
// so a filament whose last spool is gone still shows on the restock list.
struct RestockMinimum {
    std::string key;
    std::uint32_t min = 0;
    std::string manufacturer;
    std::string material;
    std::string color_name_en;
    std::string color_name_de;
    std::string color;
};

inline constexpr auto kRestockMinimumFields = record_fields<RestockMinimum>(
    "struct RestockMinimum",
    field(&RestockMinimum::key, "key", required_string).stored_as("filament_key"),
    field(&RestockMinimum::min, "min", required_u32).stored_as("minimum"),
    field(&RestockMinimum::manufacturer, "manufacturer", required_string),
    field(&RestockMinimum::material, "material", required_string),
    field(&RestockMinimum::color_name_en, "color_name_en", required_string),
    field(&RestockMinimum::color_name_de, "color_name_de", required_string),
    field(&RestockMinimum::color, "color", required_string));

inline constexpr auto kRestockMinimumTable =
    table("restock_minimums", kRestockMinimumFields, {.order_by = "manufacturer, material, color_name_en, filament_key"});

using SelectRestockMinimums = SelectRows<kRestockMinimumTable>;
using InsertRestockMinimum = InsertRow<kRestockMinimumTable>;

// One line of the restock list: a filament whose stock is below its minimum.
struct RestockEntry {
    std::string key;
    std::string manufacturer;
    std::string material;
    std::string color_name_en;
    std::string color_name_de;
    std::string color;
    std::int64_t stock = 0;
    std::uint32_t min = 0;
    std::int64_t to_buy = 0;
    std::optional<double> last_price;
};

inline constexpr auto kRestockEntryFields = record_fields<RestockEntry>(
    "struct RestockEntry", field(&RestockEntry::key, "key", required_string),
    field(&RestockEntry::manufacturer, "manufacturer", required_string),
    field(&RestockEntry::material, "material", required_string),
    field(&RestockEntry::color_name_en, "color_name_en", required_string),
    field(&RestockEntry::color_name_de, "color_name_de", required_string),
    field(&RestockEntry::color, "color", required_string), field(&RestockEntry::stock, "stock", required_i64),
    field(&RestockEntry::min, "min", required_u32), field(&RestockEntry::to_buy, "to_buy", required_i64),
    field(&RestockEntry::last_price, "last_price", optional_f64));

OrderedJson to_answer(const RestockMinimum& minimum);
OrderedJson to_answer(const std::vector<RestockMinimum>& minimums);
OrderedJson to_answer(const RestockEntry& entry);
OrderedJson to_answer(const std::vector<RestockEntry>& entries);

// Sets the minimum stock of the filament `key` names (the page's group key);
// 0 removes it. A key that names no spool and no stored minimum is an error.
Result<void> set_min_stock(const AppContext& app, const std::string& key, std::uint32_t min);

// Every stored minimum, for the page to show beside its filament.
Result<std::vector<RestockMinimum>> get_min_stocks(const AppContext& app);

// Every filament with a minimum whose stock (full spools plus refills over its
// spools) is below it, by maker, material and colour name.
Result<std::vector<RestockEntry>> get_restock_list(const AppContext& app);

// The list's query, shared with the benchmark whose floor runs the same SQL.
extern const char* const kRestockListSql;

}  // namespace trolvin
