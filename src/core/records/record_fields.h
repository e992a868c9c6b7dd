#pragma once

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/json/json_fields.h"
#include "core/json/json_strict.h"
#include "core/json/json_text_writer.h"
#include "core/support/result.h"

// A record's fields, declared once: each names its member, its JSON key, the
// decoder that says whether the key is required and of which kind, and the
// column that stores it. The decoder and both forms of the answer are derived
// from that one list, in its order; record_table.h derives the SQL.
namespace trolvin {

// One decoder of json_fields.h: reads `key` of a JSON object.
template <typename Value>
using FieldDecoder = Result<Value> (*)(const Json& object, std::string_view key);

// Where a field lives: a column of the record's table; read and answered but
// kept elsewhere (a print's usages); or worked out from other rows, answered
// only and ignored when sent.
enum class FieldStorage { column, not_stored, computed };

template <typename Record, typename Value, FieldStorage Storage = FieldStorage::column>
struct Field {
    using RecordType = Record;
    using ValueType = Value;
    // The table's INTEGER PRIMARY KEY: never inserted or set, it names the row.
    static constexpr bool is_row_id = false;
    static constexpr bool is_stored = Storage == FieldStorage::column;
    // A field that is not decoded keeps its default.
    static constexpr bool is_decoded = Storage != FieldStorage::computed;

    Value Record::*member;
    std::string_view key;
    FieldDecoder<Value> decode;
    std::string_view column;

    // The same field in a column named other than its key.
    constexpr Field stored_as(std::string_view other_column) const {
        Field moved = *this;
        moved.column = other_column;
        return moved;
    }
    constexpr Field<Record, Value, FieldStorage::not_stored> not_stored() const {
        return {member, key, decode, column};
    }
    constexpr Field<Record, Value, FieldStorage::computed> computed() const { return {member, key, decode, column}; }
};

// The row id of a stored record: absent until the row exists, and read back
// from every row.
template <typename Record>
struct RowIdField {
    using RecordType = Record;
    using ValueType = std::optional<std::uint64_t>;
    static constexpr bool is_row_id = true;

    static constexpr bool is_stored = true;
    static constexpr bool is_decoded = true;

    ValueType Record::*member;
    std::string_view key;
    FieldDecoder<ValueType> decode;
    std::string_view column;
};

// Keys are written into answers as they are (JsonTextWriter::plain_key), so a
// declared key holds only letters, digits and "_".
constexpr bool is_plain_key(std::string_view key) {
    if (key.empty()) return false;
    for (const char c : key) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    return true;
}
// Not constexpr: a declaration that reaches it does not compile.
inline void declared_key_is_not_plain() {}

template <typename Record, typename Value>
consteval Field<Record, Value> field(Value Record::*member, std::string_view key,
                                     std::type_identity_t<FieldDecoder<Value>> decode) {
    if (!is_plain_key(key)) declared_key_is_not_plain();
    return {member, key, decode, key};
}

template <typename Record>
consteval RowIdField<Record> row_id(std::optional<std::uint64_t> Record::*member, std::string_view key) {
    if (!is_plain_key(key)) declared_key_is_not_plain();
    return {member, key, optional_u64, key};
}

template <typename Record, typename... Fields>
struct RecordFields {
    using RecordType = Record;

    // How a decoding error names the record ("struct Spool").
    std::string_view description;
    std::tuple<Fields...> fields;
};

template <typename Record, typename... Fields>
constexpr RecordFields<Record, Fields...> record_fields(std::string_view description, Fields... fields) {
    static_assert((std::is_same_v<typename Fields::RecordType, Record> && ...));
    return {description, std::tuple<Fields...>(fields...)};
}

// Calls visit(field, position) for every field in order.
template <typename Fields, typename Visit>
constexpr void for_each_field(const Fields& record, Visit&& visit) {
    std::apply(
        [&](const auto&... field) {
            int position = 0;
            (visit(field, position++), ...);
        },
        record.fields);
}

// A value in the answer tree. Numbers that are not finite are null, as the
// text writer writes them.
inline OrderedJson answer_value(const std::string& value) { return value; }
inline OrderedJson answer_value(const std::optional<std::string>& value) {
    return value ? OrderedJson(*value) : OrderedJson(nullptr);
}
inline OrderedJson answer_value(double value) { return std::isfinite(value) ? OrderedJson(value) : OrderedJson(nullptr); }
inline OrderedJson answer_value(const std::optional<double>& value) {
    return value ? answer_value(*value) : OrderedJson(nullptr);
}
inline OrderedJson answer_value(std::uint32_t value) { return value; }
inline OrderedJson answer_value(const std::optional<std::uint32_t>& value) {
    return value ? OrderedJson(*value) : OrderedJson(nullptr);
}
inline OrderedJson answer_value(std::int64_t value) { return value; }
inline OrderedJson answer_value(bool value) { return value; }
inline OrderedJson answer_value(std::uint64_t value) { return value; }
inline OrderedJson answer_value(const std::optional<std::uint64_t>& value) {
    return value ? OrderedJson(*value) : OrderedJson(nullptr);
}
inline OrderedJson answer_value(const std::vector<std::string>& values) { return values; }

// The same value written as text, byte for byte as dump_json writes answer_value.
inline void write_value(JsonTextWriter& out, const std::string& value) { out.string(value); }
inline void write_value(JsonTextWriter& out, const std::optional<std::string>& value) { out.optional_string(value); }
inline void write_value(JsonTextWriter& out, double value) { out.number(value); }
inline void write_value(JsonTextWriter& out, const std::optional<double>& value) { out.optional_number(value); }
inline void write_value(JsonTextWriter& out, std::uint32_t value) { out.whole(value); }
inline void write_value(JsonTextWriter& out, const std::optional<std::uint32_t>& value) {
    if (value) {
        out.whole(*value);
    } else {
        out.null();
    }
}
inline void write_value(JsonTextWriter& out, std::uint64_t value) { out.whole(value); }
inline void write_value(JsonTextWriter& out, const std::optional<std::uint64_t>& value) { out.optional_whole(value); }
inline void write_value(JsonTextWriter& out, const std::vector<std::string>& values) {
    out.begin_array();
    for (const std::string& value : values) out.string(value);
    out.end_array();
}

// A decoded record's value that a check beyond its decoder refuses: the key,
// and the text in the decoders' words.
struct RecordFault {
    std::string_view key;
    std::string reason;
};

// Decodes a record field by field; the first fault is the answer.
template <const auto& Fields>
Result<typename std::remove_cvref_t<decltype(Fields)>::RecordType> decode_record(const Json& value) {
    if (auto is_object = expect_object(value, Fields.description); !is_object) {
        return std::unexpected(is_object.error());
    }
    typename std::remove_cvref_t<decltype(Fields)>::RecordType record;
    std::string fault;
    const bool decoded = std::apply(
        [&](const auto&... field) {
            return ((!std::remove_cvref_t<decltype(field)>::is_decoded ||
                     take_field(field.decode(value, field.key), record.*(field.member), fault)) &&
                    ...);
        },
        Fields.fields);
    if (!decoded) return std::unexpected(std::move(fault));
    return record;
}

// The record under `key` of a command's arguments.
template <const auto& Fields>
Result<typename std::remove_cvref_t<decltype(Fields)>::RecordType> required_record(const Json& object,
                                                                                 std::string_view key) {
    auto it = object.find(key);
    if (it == object.end()) return std::unexpected(fmt::format("missing field `{}`", key));
    return decode_record<Fields>(*it);
}

// The record under `key`, or none when the key is absent or null.
template <const auto& Fields>
Result<std::optional<typename std::remove_cvref_t<decltype(Fields)>::RecordType>> optional_record(const Json& object,
                                                                                                 std::string_view key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    auto record = decode_record<Fields>(*it);
    if (!record) return std::unexpected(record.error());
    return std::move(*record);
}

// `current` with the fields that `sent` changed since its sender read `base`:
// a value the sender left as it read it keeps what is stored now, so a change
// made meanwhile by another writer survives. The row id and the fields that
// are only answered stay as in `current`.
template <const auto& Fields, typename Record>
Record with_sent_changes(const Record& current, const Record& sent, const Record& base) {
    Record merged = current;
    for_each_field(Fields, [&](const auto& field, int) {
        using FieldType = std::remove_cvref_t<decltype(field)>;
        if constexpr (!FieldType::is_row_id && FieldType::is_decoded) {
            if (!(sent.*(field.member) == base.*(field.member))) merged.*(field.member) = sent.*(field.member);
        }
    });
    return merged;
}

// The record as an answer object, its keys in field order.
template <const auto& Fields, typename Record>
OrderedJson record_answer(const Record& record) {
    OrderedJson out = OrderedJson::object();
    for_each_field(Fields, [&](const auto& field, int) { out[std::string(field.key)] = answer_value(record.*(field.member)); });
    return out;
}

// The record written as answer text, the same bytes as dump_json(record_answer(record)).
// `write_tail` writes keys that follow the record's own, before it closes.
template <const auto& Fields, typename Record, typename Tail>
void write_record(JsonTextWriter& out, const Record& record, Tail&& write_tail) {
    out.begin_object();
    for_each_field(Fields, [&](const auto& field, int) {
        out.plain_key(field.key);
        write_value(out, record.*(field.member));
    });
    write_tail(out);
    out.end_object();
}

template <const auto& Fields, typename Record>
void write_record(JsonTextWriter& out, const Record& record) {
    write_record<Fields>(out, record, [](JsonTextWriter&) {});
}

}  // namespace trolvin
