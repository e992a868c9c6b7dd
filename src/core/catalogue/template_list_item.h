#pragma once

#include <SQLiteCpp/Statement.h>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/json_fields.h"
#include "core/json/json_strict.h"
#include "core/records/record_fields.h"

namespace trolvin {

// One catalogue template as the page sees it: a variant with its product.
struct TemplateListItem {
    std::int64_t id = 0;
    std::string manufacturer;
    std::string name;
    std::string color_name_en;
    std::string color_name_de;
    std::string color;
    std::string color_code;
    std::vector<std::string> colors;
    std::string material;
    double diameter = 0;
    std::int64_t empty_weight = 0;
    std::int64_t initial_weight = 0;
    std::optional<double> price;
    bool is_system = false;
    bool deprecated = false;

    bool operator==(const TemplateListItem&) const = default;
};

// The template's fields as the page sends and receives them; optional keys
// take the default the decoder names.
inline constexpr auto kTemplateListItemFields = record_fields<TemplateListItem>(
    "struct TemplateListItem",
    field(&TemplateListItem::id, "id", i64_or_zero),
    field(&TemplateListItem::manufacturer, "manufacturer", required_string),
    field(&TemplateListItem::name, "name", required_string),
    field(&TemplateListItem::color_name_en, "color_name_en", required_string),
    field(&TemplateListItem::color_name_de, "color_name_de", string_or_empty),
    field(&TemplateListItem::color, "color", required_string),
    field(&TemplateListItem::color_code, "color_code", string_or_empty),
    field(&TemplateListItem::colors, "colors", string_array_or_empty),
    field(&TemplateListItem::material, "material", required_string),
    field(&TemplateListItem::diameter, "diameter", required_f64),
    field(&TemplateListItem::empty_weight, "empty_weight", required_i64),
    field(&TemplateListItem::initial_weight, "initial_weight", required_i64),
    field(&TemplateListItem::price, "price", optional_f64),
    field(&TemplateListItem::is_system, "is_system", bool_or_false),
    field(&TemplateListItem::deprecated, "deprecated", bool_or_false));

// The fifteen columns every template query selects, in the order the row
// reader expects (v = filament_variants, p = its product).
inline constexpr char kTemplateRowColumns[] =
    "v.id, p.manufacturer, p.product_name, v.color_name_en, v.color_name_de, v.color_hex, "
    "COALESCE(v.product_code, '') AS product_code, p.material, p.diameter, "
    "COALESCE(v.empty_weight, p.default_empty_weight) AS empty_weight, "
    "COALESCE(v.initial_weight, p.default_initial_weight) AS initial_weight, v.price, "
    "COALESCE(v.is_system, 0) AS is_system, COALESCE(v.deprecated, 0) AS deprecated, "
    "COALESCE(v.colors, '') AS colors";

// Converts the current row of a statement that selects kTemplateRowColumns;
// a column of the wrong kind makes the row unreadable.
std::expected<TemplateListItem, std::string> read_template_row(const SQLite::Statement& row);

// Decodes the record as the page sends it (defaults for the optional keys).
std::expected<TemplateListItem, std::string> decode_template_list_item(const Json& value);
// Argument decoder for the command table: the record under `key`.
std::expected<TemplateListItem, std::string> required_template(const Json& object, std::string_view key);

OrderedJson to_answer(const TemplateListItem& item);
OrderedJson to_answer(const std::vector<TemplateListItem>& items);

}  // namespace trolvin
