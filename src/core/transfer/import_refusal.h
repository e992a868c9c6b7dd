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

// The fields of one object element of a JSON list of an import file, decoded
// in field order (a field that is only worked out is passed over); every fault
// becomes a refusal naming its key. `decode_field(field, position)` answers a
// field's decoded value, `has_member(field, position)` whether the element
// names its key.
template <const auto& Fields, typename DecodeField, typename HasMember>
std::optional<typename std::remove_cvref_t<decltype(Fields)>::RecordType> decode_listed_fields(
    std::size_t number, std::string_view list, std::vector<ImportRefusal>& refusals, DecodeField&& decode_field,
    HasMember&& has_member) {
    typename std::remove_cvref_t<decltype(Fields)>::RecordType record;
    bool readable = true;
    for_each_field(Fields, [&](const auto& field, int position) {
        if constexpr (std::remove_cvref_t<decltype(field)>::is_decoded) {
            const auto at = static_cast<std::size_t>(position);
            auto decoded = decode_field(field, at);
            if (decoded) {
                record.*(field.member) = std::move(*decoded);
                return;
            }
            readable = false;
            refusals.push_back({number, listed_key(list, field.key),
                                has_member(field, at) ? fmt::format("ungültiger Wert: {}", decoded.error())
                                                      : std::string("Pflichtfeld fehlt")});
        }
    });
    if (!readable) return std::nullopt;
    return record;
}

// One element of a JSON list of an import file, decoded as above. `list` is
// empty for the spools.
template <const auto& Fields>
std::optional<typename std::remove_cvref_t<decltype(Fields)>::RecordType> decode_listed_record(
    std::size_t number, const Json& element, std::string_view list, std::vector<ImportRefusal>& refusals) {
    if (!element.is_object()) {
        refusals.push_back({number, std::string(list), fmt::format("kein JSON-Objekt, sondern {}", describe_json_value(element))});
        return std::nullopt;
    }
    return decode_listed_fields<Fields>(
        number, list, refusals, [&](const auto& field, std::size_t) { return field.decode(element, field.key); },
        [&](const auto& field, std::size_t) { return element.contains(field.key); });
}

}  // namespace trolvin
