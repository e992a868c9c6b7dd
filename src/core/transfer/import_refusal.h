#pragma once

#include <fmt/format.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/json/json_fields.h"
#include "core/json/json_strict.h"
#include "core/records/record_fields.h"

namespace trolvin {

// Why one record of an import file cannot be taken: where, and the German reason.
struct ImportRefusal {
    std::size_t line = 0;  // CSV: the physical line; JSON: the record's number in its list, from 1
    std::string column;    // the column or key; empty when the fault is the record as a whole
    std::string reason;
};

// The key as a refusal names it: "name" in the spools, "prints.name" in the
// document's list "prints".
inline std::string listed_key(std::string_view list, std::string_view key) {
    return list.empty() ? std::string(key) : fmt::format("{}.{}", list, key);
}

// One element of a JSON list of an import file, decoded field by field (a
// field that is only worked out is passed over); every fault becomes a
// refusal naming its key. `list` is empty for the spools.
template <const auto& Fields>
std::optional<typename std::remove_cvref_t<decltype(Fields)>::RecordType> decode_listed_record(
    std::size_t number, const Json& element, std::string_view list, std::vector<ImportRefusal>& refusals) {
    if (!element.is_object()) {
        refusals.push_back({number, std::string(list), fmt::format("kein JSON-Objekt, sondern {}", describe_json_value(element))});
        return std::nullopt;
    }
    typename std::remove_cvref_t<decltype(Fields)>::RecordType record;
    bool readable = true;
    for_each_field(Fields, [&](const auto& field, int) {
        if constexpr (std::remove_cvref_t<decltype(field)>::is_decoded) {
            auto decoded = field.decode(element, field.key);
            if (decoded) {
                record.*(field.member) = std::move(*decoded);
                return;
            }
            readable = false;
            refusals.push_back({number, listed_key(list, field.key),
                                element.contains(field.key) ? fmt::format("ungültiger Wert: {}", decoded.error())
                                                            : std::string("Pflichtfeld fehlt")});
        }
    });
    if (!readable) return std::nullopt;
    return record;
}

}  // namespace trolvin
