#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/json/json_fields.h"
#include "core/json/json_strict.h"
#include "core/records/record_fields.h"
#include "core/records/record_table.h"
#include "core/support/result.h"

namespace trolvin {

// One inventory record, as the page sends it and as a row of `spools`.
struct Spool {
    std::optional<std::uint64_t> id;
    std::string manufacturer;
    std::string name_en;
    std::optional<std::string> name_de;
    std::string type;  // column `material`
    std::string color;
    std::string color_name_en;
    std::string color_name_de;
    std::optional<std::string> color_code;
    std::vector<std::string> colors;
    double diameter = 0;
    double weight_total = 0;
    double weight_empty = 0;
    double weight_remaining = 0;
    std::string location;
    std::uint32_t in_stock_spools = 0;
    std::uint32_t in_stock_refills = 0;
    std::optional<double> price;
    std::optional<std::string> purchase_date;

    bool operator==(const Spool&) const = default;
};

// Every field of a spool, in the order of the answer and of the table's
// columns. A new field is one member above, one line here, and the column it
// adds (kAddedColumns, storage/layout_steps.h).
inline constexpr auto kSpoolFields = record_fields<Spool>(
    "struct Spool",
    row_id(&Spool::id, "id"),
    field(&Spool::manufacturer, "manufacturer", required_string),
    field(&Spool::name_en, "name_en", required_string),
    field(&Spool::name_de, "name_de", optional_string),
    field(&Spool::type, "type", required_string).stored_as("material"),
    field(&Spool::color, "color", required_string),
    field(&Spool::color_name_en, "color_name_en", required_string),
    field(&Spool::color_name_de, "color_name_de", required_string),
    field(&Spool::color_code, "color_code", optional_string),
    field(&Spool::colors, "colors", string_array_or_empty),
    field(&Spool::diameter, "diameter", required_f64),
    field(&Spool::weight_total, "weight_total", required_f64),
    field(&Spool::weight_empty, "weight_empty", required_f64),
    field(&Spool::weight_remaining, "weight_remaining", required_f64),
    field(&Spool::location, "location", required_string),
    field(&Spool::in_stock_spools, "in_stock_spools", required_u32),
    field(&Spool::in_stock_refills, "in_stock_refills", required_u32),
    field(&Spool::price, "price", optional_f64),
    field(&Spool::purchase_date, "purchase_date", optional_string));

// How the material table orders a column: texts by their UTF-16 code units,
// numbers as numbers with a value the page reads as null (not finite) before
// every number, whole numbers as they are.
enum class SortOrder { text, number, whole };

// A column of the material table the page may sort by: its key, the SQL value
// it sorts (a column, or an expression of columns), and how.
struct SpoolSortKey {
    std::string_view key;
    std::string_view value;
    SortOrder order;
};

// Not constexpr: a sort key that reaches it does not compile.
inline void sort_key_is_no_stored_field() {}

// The sort key of a declared field, its column and order taken from the
// declaration; a key that is no stored field does not compile.
consteval SpoolSortKey sort_by_field(std::string_view key) {
    SpoolSortKey found{};
    for_each_field(kSpoolFields, [&](const auto& field, int) {
        using Value = typename std::remove_cvref_t<decltype(field)>::ValueType;
        if (field.key != key || !std::remove_cvref_t<decltype(field)>::is_stored) return;
        constexpr bool is_text = std::is_same_v<Value, std::string> || std::is_same_v<Value, std::optional<std::string>>;
        constexpr bool is_number = std::is_same_v<Value, double> || std::is_same_v<Value, std::optional<double>>;
        found = {field.key, field.column, is_text ? SortOrder::text : is_number ? SortOrder::number : SortOrder::whole};
    });
    if (found.key.empty()) sort_key_is_no_stored_field();
    return found;
}

// The material table's sortable columns, in the page's column order (the
// sortable entries of SPOOL_FIELDS and TABLE_COLUMNS, ui/src/material/).
inline constexpr std::array kSpoolSortKeys = {
    sort_by_field("name_en"),
    sort_by_field("manufacturer"),
    sort_by_field("type"),
    sort_by_field("color_name_en"),
    sort_by_field("weight_remaining"),
    SpoolSortKey{"stock_total", "in_stock_spools + in_stock_refills", SortOrder::whole},
    sort_by_field("location"),
};

// Listed by maker, then name (byte order); an update stamps `updated_at`.
inline constexpr auto kSpoolTable =
    table("spools", kSpoolFields, {.order_by = "manufacturer, name_en", .stamped_on_update = "updated_at"});

// The statements of the spool commands, shared with the benchmarks, whose
// floors run exactly the same SQL.
using SelectSpools = SelectRows<kSpoolTable>;
using InsertSpool = InsertRow<kSpoolTable>;
using UpdateSpool = UpdateRow<kSpoolTable>;
using DeleteSpool = DeleteRow<kSpoolTable>;
using CountSpools = CountRows<kSpoolTable>;

// Decodes a `Spool` object by the record's input rules; the error describes the fault.
Result<Spool> decode_spool(const Json& value);
// Argument decoder for the command table: the record under `key`.
Result<Spool> required_spool(const Json& object, std::string_view key);
// The record under `key`, or none when it is absent.
Result<std::optional<Spool>> optional_spool(const Json& object, std::string_view key);

OrderedJson to_answer(const Spool& spool);
// One record as answer text: the bytes dump_json writes for to_answer(spool).
void write_answer(JsonTextWriter& out, const Spool& spool);
// The list as JSON text, the same bytes dump_json writes for an array of
// to_answer(spool), written directly: the inventory can be long.
std::string answer_text(const std::vector<Spool>& spools);

// About the size of one record in the answer, to size the text once.
inline constexpr std::size_t kAnswerBytesPerSpool = 400;

}  // namespace trolvin
