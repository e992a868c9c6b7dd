#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/json_strict.h"

namespace trolvin {

// Strict field decoders for records and command arguments. Each returns the
// value or a description of the fault that names the field, e.g.
// "missing field `name`" or "invalid type: string \"7\", expected u64 at field `id`".
// Optional fields: absent and null both mean no value. Integers must be whole
// numbers within range; a number written with a fraction or exponent is no integer.

std::string describe_json_value(const Json& value);

std::expected<std::string, std::string> required_string(const Json& object, std::string_view key);
std::expected<std::optional<std::string>, std::string> optional_string(const Json& object,
                                                                       std::string_view key);
std::expected<double, std::string> required_f64(const Json& object, std::string_view key);
std::expected<std::optional<double>, std::string> optional_f64(const Json& object, std::string_view key);
std::expected<std::uint64_t, std::string> required_u64(const Json& object, std::string_view key);
std::expected<std::optional<std::uint64_t>, std::string> optional_u64(const Json& object,
                                                                      std::string_view key);
std::expected<std::uint32_t, std::string> required_u32(const Json& object, std::string_view key);
std::expected<std::optional<std::uint32_t>, std::string> optional_u32(const Json& object,
                                                                      std::string_view key);
std::expected<std::int64_t, std::string> required_i64(const Json& object, std::string_view key);
std::expected<std::optional<std::int64_t>, std::string> optional_i64(const Json& object,
                                                                     std::string_view key);
std::expected<bool, std::string> required_bool(const Json& object, std::string_view key);
// Absent gives the default shown in the name; null is refused like any other wrong type.
std::expected<std::string, std::string> string_or_empty(const Json& object, std::string_view key);
std::expected<std::int64_t, std::string> i64_or_zero(const Json& object, std::string_view key);
std::expected<bool, std::string> bool_or_false(const Json& object, std::string_view key);
// Absent gives an empty list; null is refused.
std::expected<std::vector<std::string>, std::string> string_array_or_empty(const Json& object,
                                                                          std::string_view key);

// A decoder above, or any other of the same form: reads `key` of an object.
template <typename T>
using ObjectDecoder = std::expected<T, std::string> (*)(const Json& object, std::string_view key);

// What `decode(object, key)` answers for an object whose member `key` is
// `member` (null: the object lacks it), without that object: for a reader that
// meets an object's members one at a time. The decoders above are applied to
// the member itself; any other is given an object of that one member.
template <typename T>
std::expected<T, std::string> decode_member(ObjectDecoder<T> decode, const Json* member, std::string_view key) {
    Json object = Json::object();
    if (member != nullptr) object.emplace(std::string(key), *member);
    return decode(object, key);
}
std::expected<std::string, std::string> decode_member(ObjectDecoder<std::string> decode, const Json* member,
                                                      std::string_view key);
std::expected<std::optional<std::string>, std::string> decode_member(ObjectDecoder<std::optional<std::string>> decode,
                                                                     const Json* member, std::string_view key);
std::expected<double, std::string> decode_member(ObjectDecoder<double> decode, const Json* member, std::string_view key);
std::expected<std::optional<double>, std::string> decode_member(ObjectDecoder<std::optional<double>> decode,
                                                                const Json* member, std::string_view key);
std::expected<std::uint64_t, std::string> decode_member(ObjectDecoder<std::uint64_t> decode, const Json* member,
                                                        std::string_view key);
std::expected<std::optional<std::uint64_t>, std::string> decode_member(
    ObjectDecoder<std::optional<std::uint64_t>> decode, const Json* member, std::string_view key);
std::expected<std::uint32_t, std::string> decode_member(ObjectDecoder<std::uint32_t> decode, const Json* member,
                                                        std::string_view key);
std::expected<std::optional<std::uint32_t>, std::string> decode_member(
    ObjectDecoder<std::optional<std::uint32_t>> decode, const Json* member, std::string_view key);
std::expected<std::int64_t, std::string> decode_member(ObjectDecoder<std::int64_t> decode, const Json* member,
                                                       std::string_view key);
std::expected<std::optional<std::int64_t>, std::string> decode_member(ObjectDecoder<std::optional<std::int64_t>> decode,
                                                                      const Json* member, std::string_view key);
std::expected<bool, std::string> decode_member(ObjectDecoder<bool> decode, const Json* member, std::string_view key);
std::expected<std::vector<std::string>, std::string> decode_member(ObjectDecoder<std::vector<std::string>> decode,
                                                                   const Json* member, std::string_view key);

// Moves a decoded value into `target`, or its fault into `fault`; lets a record
// decoder read its fields as one chain that stops at the first fault.
template <typename T>
bool take_field(std::expected<T, std::string> decoded, T& target, std::string& fault) {
    if (!decoded) {
        fault = std::move(decoded.error());
        return false;
    }
    target = std::move(*decoded);
    return true;
}

// The object a record field is read from must be a JSON object.
std::expected<void, std::string> expect_object(const Json& value, std::string_view what);

}  // namespace trolvin
