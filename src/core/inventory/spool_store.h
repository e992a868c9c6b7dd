#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/json_strict.h"
#include "core/support/app_context.h"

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

// Decodes a `Spool` object by the record's input rules; the error describes the fault.
std::expected<Spool, std::string> decode_spool(const Json& value);
// Argument decoder for the command table: the record under `key`.
std::expected<Spool, std::string> required_spool(const Json& object, std::string_view key);

OrderedJson to_answer(const Spool& spool);
// The list as JSON text, the same bytes dump_json writes for an array of
// to_answer(spool), written directly: the inventory can be long.
std::string answer_text(const std::vector<Spool>& spools);

std::string greet(std::string_view name);
std::expected<std::vector<Spool>, std::string> get_spools(const AppContext& app);
// The answer of get_spools as JSON text, written row by row as the rows are
// read: the same bytes as answer_text(get_spools(app)), without holding the list.
std::expected<std::string, std::string> get_spools_answer(const AppContext& app);
std::expected<Spool, std::string> save_spool(const AppContext& app, Spool spool);
std::expected<void, std::string> delete_spool(const AppContext& app, std::uint64_t id);

}  // namespace trolvin
