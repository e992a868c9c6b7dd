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
// columns. A new field is one member above, one line here, and the step that
// adds its column (storage/init_database.cpp).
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
