#include "core/json/json_fields.h"

#include <fmt/format.h>

#include <limits>

namespace trolvin {

namespace {

const Json* find_field(const Json& object, std::string_view key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::string missing(std::string_view key) { return fmt::format("missing field `{}`", key); }

std::string wrong_type(const Json& value, std::string_view expected, std::string_view key) {
    return fmt::format("invalid type: {}, expected {} at field `{}`", describe_json_value(value), expected, key);
}

std::string out_of_range(const Json& value, std::string_view expected, std::string_view key) {
    return fmt::format("invalid value: {}, expected {} at field `{}`", describe_json_value(value), expected, key);
}

template <typename Int>
std::expected<Int, std::string> decode_integer(const Json& value, std::string_view expected, std::string_view key) {
    if (value.is_number_unsigned()) {
        const auto v = value.get<Json::number_unsigned_t>();
        if (v > static_cast<Json::number_unsigned_t>(std::numeric_limits<Int>::max())) {
            return std::unexpected(out_of_range(value, expected, key));
        }
        return static_cast<Int>(v);
    }
    if (value.is_number_integer()) {
        const auto v = value.get<Json::number_integer_t>();
        if constexpr (std::is_unsigned_v<Int>) {
            if (v < 0) return std::unexpected(out_of_range(value, expected, key));
        } else {
            if (v < std::numeric_limits<Int>::min() || v > std::numeric_limits<Int>::max()) {
                return std::unexpected(out_of_range(value, expected, key));
            }
        }
        return static_cast<Int>(v);
    }
    return std::unexpected(wrong_type(value, expected, key));
}

template <typename T, typename Decode>
std::expected<std::optional<T>, std::string> decode_optional(const Json& object, std::string_view key,
                                                             Decode decode) {
    const Json* value = find_field(object, key);
    if (value == nullptr || value->is_null()) return std::optional<T>{};
    auto decoded = decode(*value);
    if (!decoded) return std::unexpected(decoded.error());
    return std::optional<T>{std::move(*decoded)};
}

template <typename T, typename Decode>
std::expected<T, std::string> decode_required(const Json& object, std::string_view key, Decode decode) {
    const Json* value = find_field(object, key);
    if (value == nullptr) return std::unexpected(missing(key));
    return decode(*value);
}

auto string_decoder(std::string_view key) {
    return [key](const Json& v) -> std::expected<std::string, std::string> {
        if (!v.is_string()) return std::unexpected(wrong_type(v, "a string", key));
        return v.get<std::string>();
    };
}

auto bool_decoder(std::string_view key) {
    return [key](const Json& v) -> std::expected<bool, std::string> {
        if (!v.is_boolean()) return std::unexpected(wrong_type(v, "a boolean", key));
        return v.get<bool>();
    };
}

template <typename T, typename Decode>
std::expected<T, std::string> decode_or_default(const Json& object, std::string_view key, T fallback,
                                                Decode decode) {
    const Json* value = find_field(object, key);
    if (value == nullptr) return fallback;
    return decode(*value);
}

auto f64_decoder(std::string_view key) {
    return [key](const Json& v) -> std::expected<double, std::string> {
        if (!v.is_number()) return std::unexpected(wrong_type(v, "f64", key));
        return v.get<double>();
    };
}

}  // namespace

std::string describe_json_value(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return fmt::format("boolean `{}`", value.get<bool>());
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return fmt::format("integer `{}`", value.dump());
        case Json::value_t::number_float: return fmt::format("floating point `{}`", value.dump());
        case Json::value_t::string: return fmt::format("string {}", value.dump(-1, ' ', false, Json::error_handler_t::replace));
        case Json::value_t::array: return "sequence";
        case Json::value_t::object: return "map";
        default: return "value";
    }
}

std::expected<std::string, std::string> required_string(const Json& object, std::string_view key) {
    return decode_required<std::string>(object, key, string_decoder(key));
}

std::expected<std::optional<std::string>, std::string> optional_string(const Json& object, std::string_view key) {
    return decode_optional<std::string>(object, key, string_decoder(key));
}

std::expected<double, std::string> required_f64(const Json& object, std::string_view key) {
    return decode_required<double>(object, key, f64_decoder(key));
}

std::expected<std::optional<double>, std::string> optional_f64(const Json& object, std::string_view key) {
    return decode_optional<double>(object, key, f64_decoder(key));
}

std::expected<std::uint64_t, std::string> required_u64(const Json& object, std::string_view key) {
    return decode_required<std::uint64_t>(
        object, key, [key](const Json& v) { return decode_integer<std::uint64_t>(v, "u64", key); });
}

std::expected<std::optional<std::uint64_t>, std::string> optional_u64(const Json& object, std::string_view key) {
    return decode_optional<std::uint64_t>(
        object, key, [key](const Json& v) { return decode_integer<std::uint64_t>(v, "u64", key); });
}

std::expected<std::uint32_t, std::string> required_u32(const Json& object, std::string_view key) {
    return decode_required<std::uint32_t>(
        object, key, [key](const Json& v) { return decode_integer<std::uint32_t>(v, "u32", key); });
}

std::expected<std::int64_t, std::string> required_i64(const Json& object, std::string_view key) {
    return decode_required<std::int64_t>(
        object, key, [key](const Json& v) { return decode_integer<std::int64_t>(v, "i64", key); });
}

std::expected<std::optional<std::int64_t>, std::string> optional_i64(const Json& object, std::string_view key) {
    return decode_optional<std::int64_t>(
        object, key, [key](const Json& v) { return decode_integer<std::int64_t>(v, "i64", key); });
}

std::expected<bool, std::string> required_bool(const Json& object, std::string_view key) {
    return decode_required<bool>(object, key, bool_decoder(key));
}

std::expected<std::string, std::string> string_or_empty(const Json& object, std::string_view key) {
    return decode_or_default<std::string>(object, key, std::string(), string_decoder(key));
}

std::expected<std::int64_t, std::string> i64_or_zero(const Json& object, std::string_view key) {
    return decode_or_default<std::int64_t>(
        object, key, 0, [key](const Json& v) { return decode_integer<std::int64_t>(v, "i64", key); });
}

std::expected<bool, std::string> bool_or_false(const Json& object, std::string_view key) {
    return decode_or_default<bool>(object, key, false, bool_decoder(key));
}

std::expected<std::vector<std::string>, std::string> string_array_or_empty(const Json& object,
                                                                          std::string_view key) {
    const Json* value = find_field(object, key);
    if (value == nullptr) return std::vector<std::string>{};
    if (!value->is_array()) return std::unexpected(wrong_type(*value, "a sequence of strings", key));
    std::vector<std::string> items;
    items.reserve(value->size());
    for (const Json& item : *value) {
        if (!item.is_string()) return std::unexpected(wrong_type(item, "a string", key));
        items.push_back(item.get<std::string>());
    }
    return items;
}

std::expected<void, std::string> expect_object(const Json& value, std::string_view what) {
    if (!value.is_object()) {
        return std::unexpected(fmt::format("invalid type: {}, expected {}", describe_json_value(value), what));
    }
    return {};
}

}  // namespace trolvin
