#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/json_fields.h"
#include "core/records/record_fields.h"

namespace trolvin {

// One named JSON document of the catalogue; the name appears only in errors.
struct SeedDocument {
    std::string_view file_name;
    std::string_view text;
};

// One record of the seed bundle: one colour of one filament product.
struct TemplateData {
    std::string manufacturer;
    std::string product_key;
    std::string variant_key;
    std::string color_name_en;
    std::string color_name_de;
    std::string color_hex;
    std::string color_code;
    std::vector<std::string> colors;
    std::string material;
    double diameter = 0;
    std::int64_t empty_weight = 0;
    std::int64_t initial_weight = 0;

    bool operator==(const TemplateData&) const = default;
};

// The record's keys in the seed documents; blank keys are filled after decoding.
inline constexpr auto kTemplateDataFields = record_fields<TemplateData>(
    "struct TemplateData",
    field(&TemplateData::manufacturer, "manufacturer", required_string),
    field(&TemplateData::product_key, "product_key", string_or_empty),
    field(&TemplateData::variant_key, "variant_key", string_or_empty),
    field(&TemplateData::color_name_en, "color_name_en", required_string),
    field(&TemplateData::color_name_de, "color_name_de", required_string),
    field(&TemplateData::color_hex, "color_hex", required_string),
    field(&TemplateData::color_code, "color_code", string_or_empty),
    field(&TemplateData::colors, "colors", string_array_or_empty),
    field(&TemplateData::material, "material", required_string),
    field(&TemplateData::diameter, "diameter", required_f64),
    field(&TemplateData::empty_weight, "empty_weight", required_i64),
    field(&TemplateData::initial_weight, "initial_weight", required_i64));

// The documents compiled into the program (generated at build time).
std::span<const SeedDocument> embedded_seed_documents();

// Parses every document in order into one list, filling blank product and
// variant keys. Fails as a whole with "JSON ungültig (<file>): <fault>".
std::expected<std::vector<TemplateData>, std::string> load_seed_bundle(std::span<const SeedDocument> bundle);
// The same over the compiled-in documents.
std::expected<std::vector<TemplateData>, std::string> load_seed_bundle();

}  // namespace trolvin
