/*
 * Turns members of a JSON object into typed C++ values, or into a text that says what was found,
 * what was expected and at which field. The work is layered: a value decoder checks the kind and
 * range of one JSON value, a wrapper around it settles what an absent or null member means, and
 * the public readers look the member up and pass on a pointer to it. The decode_member overloads
 * enter one layer lower: given a public reader as a function pointer, they run its member-level
 * twin on a member already at hand. Nothing is kept between calls, and faults travel as return
 * values.
 */
#include "core/json/json_fields.h"

#include <fmt/format.h>

#include <limits>

namespace trolvin {

namespace {

// Null means that the key is absent; a member holding JSON null gives a valid pointer, and the
// wrappers below rely on that difference. The pointer leads into `object`, so it must be used
// while that object lives unchanged. A value that is no object has no members to find and also
// gives null.
const Json* find_field(const Json& object, std::string_view key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::string missing(std::string_view key) { return fmt::format("missing field `{}`", key); }

// For a value of the wrong kind, while out_of_range is for a whole number that does not fit. With
// key `id` and u64, the string "7" is an invalid type and -1 an invalid value.
std::string wrong_type(const Json& value, std::string_view expected, std::string_view key) {
    return fmt::format("invalid type: {}, expected {} at field `{}`", describe_json_value(value), expected, key);
}

std::string out_of_range(const Json& value, std::string_view expected, std::string_view key) {
    return fmt::format("invalid value: {}, expected {} at field `{}`", describe_json_value(value), expected, key);
}

// The parser stores a whole number without a minus sign as unsigned and a negative one as signed.
// The unsigned test has to come first, because is_number_integer is true for both: read as signed,
// 18446744073709551615 would turn into -1.
template <typename Int>
std::expected<Int, std::string> decode_integer(const Json& value, std::string_view expected, std::string_view key) {
    if (value.is_number_unsigned()) {
        const auto v = value.get<Json::number_unsigned_t>();
        // Compared as unsigned, so the limit of a signed Int loses nothing in the cast. For u32,
        // 4294967295 passes and 4294967296 is refused; for i64, whatever lies above
        // 9223372036854775807 is refused.
        if (v > static_cast<Json::number_unsigned_t>(std::numeric_limits<Int>::max())) {
            return std::unexpected(out_of_range(value, expected, key));
        }
        return static_cast<Int>(v);
    }
    if (value.is_number_integer()) {
        const auto v = value.get<Json::number_integer_t>();
        if constexpr (std::is_unsigned_v<Int>) {
            // Must come before the cast below, which would make 18446744073709551615 of -1 for
            // u64.
            if (v < 0) return std::unexpected(out_of_range(value, expected, key));
        } else {
            if (v < std::numeric_limits<Int>::min() || v > std::numeric_limits<Int>::max()) {
                return std::unexpected(out_of_range(value, expected, key));
            }
        }
        return static_cast<Int>(v);
    }
    // Strings, booleans, null and floating point numbers end here. 7.0 is stored as floating
    // point, so it is refused although its value is whole.
    return std::unexpected(wrong_type(value, expected, key));
}

// Three outcomes: a fault, success with a value, and success with an empty optional. A member of
// the wrong type is a fault and is not taken for an absent one.
template <typename T, typename Decode>
std::expected<std::optional<T>, std::string> decode_optional(const Json* value, Decode decode) {
    if (value == nullptr || value->is_null()) return std::optional<T>{};
    auto decoded = decode(*value);
    // The fault is wrapped anew because `decoded` holds a T, while the answer holds an optional of
    // T.
    if (!decoded) return std::unexpected(decoded.error());
    return std::optional<T>{std::move(*decoded)};
}

// Absence is settled here because `decode` takes a reference and cannot be asked about a missing
// member. JSON null is passed on, so a required string that is null reports "invalid type: null,
// expected a string", not a missing field.
template <typename T, typename Decode>
std::expected<T, std::string> decode_required(const Json* value, std::string_view key, Decode decode) {
    if (value == nullptr) return std::unexpected(missing(key));
    return decode(*value);
}

// The lambda keeps a view of the key, not a copy, so it must run while the key's text is alive.
// The callers here use it within the call that creates it.
auto string_decoder(std::string_view key) {
    return [key](const Json& v) -> std::expected<std::string, std::string> {
        // The type test guards the read below: get throws on another type, whereas these decoders
        // answer with a fault.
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

// The fallback stands in for an absent member alone. JSON null reaches `decode` and is refused,
// unlike in decode_optional.
template <typename T, typename Decode>
std::expected<T, std::string> decode_or_default(const Json* value, T fallback, Decode decode) {
    if (value == nullptr) return fallback;
    return decode(*value);
}

auto f64_decoder(std::string_view key) {
    return [key](const Json& v) -> std::expected<double, std::string> {
        // Whole numbers pass too, so 5 is read as 5.0. Beyond 2^53 a whole number may be rounded
        // to the nearest double.
        if (!v.is_number()) return std::unexpected(wrong_type(v, "f64", key));
        return v.get<double>();
    };
}

// `expected` is just the wording of the fault; the range comes from Int, so the two must be kept
// in step by hand.
template <typename Int>
auto integer_decoder(std::string_view expected, std::string_view key) {
    return [expected, key](const Json& v) { return decode_integer<Int>(v, expected, key); };
}

// Each decoder as applied to the member itself (null: the object lacks it);
// the decoders below find the member and apply these.
std::expected<std::string, std::string> required_string_member(const Json* member, std::string_view key) {
    return decode_required<std::string>(member, key, string_decoder(key));
}
std::expected<std::optional<std::string>, std::string> optional_string_member(const Json* member,
                                                                              std::string_view key) {
    return decode_optional<std::string>(member, string_decoder(key));
}
std::expected<double, std::string> required_f64_member(const Json* member, std::string_view key) {
    return decode_required<double>(member, key, f64_decoder(key));
}
std::expected<std::optional<double>, std::string> optional_f64_member(const Json* member, std::string_view key) {
    return decode_optional<double>(member, f64_decoder(key));
}
std::expected<std::uint64_t, std::string> required_u64_member(const Json* member, std::string_view key) {
    return decode_required<std::uint64_t>(member, key, integer_decoder<std::uint64_t>("u64", key));
}
std::expected<std::optional<std::uint64_t>, std::string> optional_u64_member(const Json* member, std::string_view key) {
    return decode_optional<std::uint64_t>(member, integer_decoder<std::uint64_t>("u64", key));
}
std::expected<std::uint32_t, std::string> required_u32_member(const Json* member, std::string_view key) {
    return decode_required<std::uint32_t>(member, key, integer_decoder<std::uint32_t>("u32", key));
}
std::expected<std::optional<std::uint32_t>, std::string> optional_u32_member(const Json* member, std::string_view key) {
    return decode_optional<std::uint32_t>(member, integer_decoder<std::uint32_t>("u32", key));
}
std::expected<std::int64_t, std::string> required_i64_member(const Json* member, std::string_view key) {
    return decode_required<std::int64_t>(member, key, integer_decoder<std::int64_t>("i64", key));
}
std::expected<std::optional<std::int64_t>, std::string> optional_i64_member(const Json* member, std::string_view key) {
    return decode_optional<std::int64_t>(member, integer_decoder<std::int64_t>("i64", key));
}
std::expected<bool, std::string> required_bool_member(const Json* member, std::string_view key) {
    return decode_required<bool>(member, key, bool_decoder(key));
}
std::expected<std::string, std::string> string_or_empty_member(const Json* member, std::string_view key) {
    return decode_or_default<std::string>(member, std::string(), string_decoder(key));
}
std::expected<std::int64_t, std::string> i64_or_zero_member(const Json* member, std::string_view key) {
    return decode_or_default<std::int64_t>(member, 0, integer_decoder<std::int64_t>("i64", key));
}
std::expected<bool, std::string> bool_or_false_member(const Json* member, std::string_view key) {
    return decode_or_default<bool>(member, false, bool_decoder(key));
}
std::expected<std::vector<std::string>, std::string> string_array_or_empty_member(const Json* member,
                                                                                  std::string_view key) {
    if (member == nullptr) return std::vector<std::string>{};
    // A null member fails this test, so null is not read as an empty list.
    if (!member->is_array()) return std::unexpected(wrong_type(*member, "a sequence of strings", key));
    std::vector<std::string> items;
    items.reserve(member->size());
    for (const Json& item : *member) {
        // The first item that is no string ends the reading, and the items gathered so far are
        // dropped. The fault names the field, not the position: ["a", 3] reports integer `3`,
        // expected a string.
        if (!item.is_string()) return std::unexpected(wrong_type(item, "a string", key));
        items.push_back(item.get<std::string>());
    }
    return items;
}

template <typename T>
using MemberDecoder = std::expected<T, std::string> (*)(const Json* member, std::string_view key);

// A decoder of this file and the same applied to the member.
template <typename T>
struct MemberForm {
    // Compared by address to recognise the decoder; apply_member_form calls `member` in its place.
    ObjectDecoder<T> whole;
    MemberDecoder<T> member;
};

// Looks for `decode` among the given forms and runs the twin of the one that matches. The twin
// must answer as the public reader would, or the result would depend on the way the field was
// read.
template <typename T, typename... Forms>
std::expected<T, std::string> apply_member_form(ObjectDecoder<T> decode, const Json* member, std::string_view key,
                                                Forms... forms) {
    for (const MemberForm<T>& form : {forms...}) {
        if (form.whole == decode) return form.member(member, key);
    }
    // The explicit <T> selects the header's template, which wraps the member in an object of its
    // own and calls `decode` on that. Without it, overload resolution would prefer the plain
    // function for this type, which calls back here without end.
    return decode_member<T>(decode, member, key);
}

}  // namespace

std::string describe_json_value(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return fmt::format("boolean `{}`", value.get<bool>());
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            // Signed and unsigned storage read alike in a message, as the difference is one of
            // representation.
            return fmt::format("integer `{}`", value.dump());
        case Json::value_t::number_float:
            return fmt::format("floating point `{}`", value.dump());
        case Json::value_t::string:
            // dump adds the quotes and escapes. The first three arguments are its defaults, given
            // to reach the fourth: the default handler throws on invalid UTF-8, while `replace`
            // writes U+FFFD, so describing a bad string does not fail in turn.
            return fmt::format("string {}", value.dump(-1, ' ', false, Json::error_handler_t::replace));
        case Json::value_t::array:
            // Arrays and objects are named by kind without their content, which keeps the message
            // short however large the value is.
            return "sequence";
        case Json::value_t::object:
            return "map";
        default:
            return "value";
    }
}

// A check added here and not in required_string_member would be skipped by decode_member, which
// bypasses this function. The same holds for the readers below.
std::expected<std::string, std::string> required_string(const Json& object, std::string_view key) {
    return required_string_member(find_field(object, key), key);
}

std::expected<std::optional<std::string>, std::string> optional_string(const Json& object, std::string_view key) {
    return optional_string_member(find_field(object, key), key);
}

std::expected<double, std::string> required_f64(const Json& object, std::string_view key) {
    return required_f64_member(find_field(object, key), key);
}

std::expected<std::optional<double>, std::string> optional_f64(const Json& object, std::string_view key) {
    return optional_f64_member(find_field(object, key), key);
}

std::expected<std::uint64_t, std::string> required_u64(const Json& object, std::string_view key) {
    return required_u64_member(find_field(object, key), key);
}

std::expected<std::optional<std::uint64_t>, std::string> optional_u64(const Json& object, std::string_view key) {
    return optional_u64_member(find_field(object, key), key);
}

std::expected<std::uint32_t, std::string> required_u32(const Json& object, std::string_view key) {
    return required_u32_member(find_field(object, key), key);
}

std::expected<std::optional<std::uint32_t>, std::string> optional_u32(const Json& object, std::string_view key) {
    return optional_u32_member(find_field(object, key), key);
}

std::expected<std::int64_t, std::string> required_i64(const Json& object, std::string_view key) {
    return required_i64_member(find_field(object, key), key);
}

std::expected<std::optional<std::int64_t>, std::string> optional_i64(const Json& object, std::string_view key) {
    return optional_i64_member(find_field(object, key), key);
}

std::expected<bool, std::string> required_bool(const Json& object, std::string_view key) {
    return required_bool_member(find_field(object, key), key);
}

std::expected<std::string, std::string> string_or_empty(const Json& object, std::string_view key) {
    return string_or_empty_member(find_field(object, key), key);
}

std::expected<std::int64_t, std::string> i64_or_zero(const Json& object, std::string_view key) {
    return i64_or_zero_member(find_field(object, key), key);
}

std::expected<bool, std::string> bool_or_false(const Json& object, std::string_view key) {
    return bool_or_false_member(find_field(object, key), key);
}

std::expected<std::vector<std::string>, std::string> string_array_or_empty(const Json& object, std::string_view key) {
    return string_array_or_empty_member(find_field(object, key), key);
}

// Each decoder of this file is matched to its member form by its address.
std::expected<std::string, std::string> decode_member(ObjectDecoder<std::string> decode, const Json* member,
                                                      std::string_view key) {
    using T = std::string;
    // Both decoders have the same type and differ in what an absent member gives: a fault or an
    // empty string. Their addresses tell them apart. A string decoder not listed here still works,
    // at the cost of copying the member into a temporary object.
    return apply_member_form(decode, member, key, MemberForm<T>{&required_string, &required_string_member},
                             MemberForm<T>{&string_or_empty, &string_or_empty_member});
}

// The decoder's result type picks the overload, so optional_string arrives here and
// required_string in the one above.
std::expected<std::optional<std::string>, std::string> decode_member(ObjectDecoder<std::optional<std::string>> decode,
                                                                     const Json* member, std::string_view key) {
    using T = std::optional<std::string>;
    return apply_member_form(decode, member, key, MemberForm<T>{&optional_string, &optional_string_member});
}

std::expected<double, std::string> decode_member(ObjectDecoder<double> decode, const Json* member,
                                                 std::string_view key) {
    using T = double;
    return apply_member_form(decode, member, key, MemberForm<T>{&required_f64, &required_f64_member});
}

std::expected<std::optional<double>, std::string> decode_member(ObjectDecoder<std::optional<double>> decode,
                                                                const Json* member, std::string_view key) {
    using T = std::optional<double>;
    return apply_member_form(decode, member, key, MemberForm<T>{&optional_f64, &optional_f64_member});
}

std::expected<std::uint64_t, std::string> decode_member(ObjectDecoder<std::uint64_t> decode, const Json* member,
                                                        std::string_view key) {
    using T = std::uint64_t;
    return apply_member_form(decode, member, key, MemberForm<T>{&required_u64, &required_u64_member});
}

std::expected<std::optional<std::uint64_t>, std::string> decode_member(
    ObjectDecoder<std::optional<std::uint64_t>> decode, const Json* member, std::string_view key) {
    using T = std::optional<std::uint64_t>;
    return apply_member_form(decode, member, key, MemberForm<T>{&optional_u64, &optional_u64_member});
}

std::expected<std::uint32_t, std::string> decode_member(ObjectDecoder<std::uint32_t> decode, const Json* member,
                                                        std::string_view key) {
    using T = std::uint32_t;
    return apply_member_form(decode, member, key, MemberForm<T>{&required_u32, &required_u32_member});
}

std::expected<std::optional<std::uint32_t>, std::string> decode_member(
    ObjectDecoder<std::optional<std::uint32_t>> decode, const Json* member, std::string_view key) {
    using T = std::optional<std::uint32_t>;
    return apply_member_form(decode, member, key, MemberForm<T>{&optional_u32, &optional_u32_member});
}

std::expected<std::int64_t, std::string> decode_member(ObjectDecoder<std::int64_t> decode, const Json* member,
                                                       std::string_view key) {
    using T = std::int64_t;
    // With a null `member`, required_i64 gives "missing field" and i64_or_zero gives 0.
    return apply_member_form(decode, member, key, MemberForm<T>{&required_i64, &required_i64_member},
                             MemberForm<T>{&i64_or_zero, &i64_or_zero_member});
}

std::expected<std::optional<std::int64_t>, std::string> decode_member(ObjectDecoder<std::optional<std::int64_t>> decode,
                                                                      const Json* member, std::string_view key) {
    using T = std::optional<std::int64_t>;
    return apply_member_form(decode, member, key, MemberForm<T>{&optional_i64, &optional_i64_member});
}

std::expected<bool, std::string> decode_member(ObjectDecoder<bool> decode, const Json* member, std::string_view key) {
    using T = bool;
    return apply_member_form(decode, member, key, MemberForm<T>{&required_bool, &required_bool_member},
                             MemberForm<T>{&bool_or_false, &bool_or_false_member});
}

std::expected<std::vector<std::string>, std::string> decode_member(ObjectDecoder<std::vector<std::string>> decode,
                                                                   const Json* member, std::string_view key) {
    using T = std::vector<std::string>;
    // Reading the member in place spares a copy of the whole array before its strings are copied
    // out.
    return apply_member_form(decode, member, key, MemberForm<T>{&string_array_or_empty, &string_array_or_empty_member});
}

// Worth calling before the fields are read: on a value that is no object, the required readers
// would report a missing field instead of the real fault. `what` names the thing expected, and no
// field is mentioned.
std::expected<void, std::string> expect_object(const Json& value, std::string_view what) {
    if (!value.is_object()) {
        return std::unexpected(fmt::format("invalid type: {}, expected {}", describe_json_value(value), what));
    }
    return {};
}

}  // namespace trolvin
