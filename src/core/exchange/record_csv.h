#pragma once

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/exchange/csv_numbers.h"
#include "core/exchange/csv_reader.h"
#include "core/exchange/csv_writer.h"
#include "core/json/json_strict.h"
#include "core/records/colors_text.h"
#include "core/records/json_object_text.h"
#include "core/records/record_fields.h"

// The CSV form of a record declared with record_fields (records/record_fields.h):
// one column per field, named by its JSON key, in field order. An empty cell is
// "no value": an optional field reads it as none, a text field as the empty
// text, a number field refuses it. A colour list is its stored text, the
// compact JSON array. Which columns a file may leave out, and what they then
// hold, comes from the field's own decoder: whatever it makes of an absent key.
namespace trolvin {

template <const auto& Fields>
constexpr auto csv_columns() {
    constexpr std::size_t count = std::tuple_size_v<decltype(Fields.fields)>;
    std::array<std::string_view, count> columns{};
    for_each_field(Fields, [&](const auto& field, int position) { columns[static_cast<std::size_t>(position)] = field.key; });
    return columns;
}

// Writing one cell of each kind of member.
inline void write_cell(CsvWriter& out, const std::string& value) { out.text(value); }
inline void write_cell(CsvWriter& out, const std::optional<std::string>& value) { out.optional_text(value); }
inline void write_cell(CsvWriter& out, double value) { out.number(value); }
inline void write_cell(CsvWriter& out, const std::optional<double>& value) { out.optional_number(value); }
inline void write_cell(CsvWriter& out, std::uint32_t value) { out.whole(value); }
inline void write_cell(CsvWriter& out, const std::optional<std::uint32_t>& value) {
    if (value) {
        out.whole(*value);
    } else {
        out.no_value();
    }
}
inline void write_cell(CsvWriter& out, std::uint64_t value) { out.unsigned_whole(value); }
// A JSON object as its compact text.
inline void write_cell(CsvWriter& out, const JsonObjectText& value) { out.text(value.text); }
inline void write_cell(CsvWriter& out, const std::optional<std::uint64_t>& value) {
    if (value) {
        out.unsigned_whole(*value);
    } else {
        out.no_value();
    }
}
inline void write_cell(CsvWriter& out, const std::vector<std::string>& values) {
    if (values.empty()) {
        out.no_value();
    } else {
        out.text(colors_to_text(values));
    }
}

template <const auto& Fields, typename Record>
void write_csv_record(CsvWriter& out, const Record& record) {
    for_each_field(Fields, [&](const auto& field, int) { write_cell(out, record.*(field.member)); });
    out.end_row();
}

// Reading one cell; the answer is the reason it cannot be read, if it cannot.
using CellFault = std::optional<std::string>;

inline constexpr std::string_view kValueMissing = "Wert fehlt";

inline CellFault read_cell(const CsvDialect&, std::string_view text, std::string& into) {
    into.assign(text);
    return std::nullopt;
}
inline CellFault read_cell(const CsvDialect&, std::string_view text, std::optional<std::string>& into) {
    if (text.empty()) {
        into.reset();
    } else {
        into.emplace(text);
    }
    return std::nullopt;
}
inline CellFault read_cell(const CsvDialect& dialect, std::string_view text, double& into) {
    if (text.empty()) return std::string(kValueMissing);
    auto number = parse_csv_number(dialect, text);
    if (!number) return number.error();
    into = *number;
    return std::nullopt;
}
inline CellFault read_cell(const CsvDialect& dialect, std::string_view text, std::optional<double>& into) {
    if (text.empty()) {
        into.reset();
        return std::nullopt;
    }
    double value = 0;
    if (CellFault fault = read_cell(dialect, text, value)) return fault;
    into = value;
    return std::nullopt;
}
template <typename Unsigned>
CellFault read_unsigned(std::string_view text, Unsigned& into) {
    if (text.empty()) return std::string(kValueMissing);
    auto whole = parse_csv_whole(text);
    if (!whole) return whole.error();
    if (*whole < 0 || static_cast<std::uint64_t>(*whole) > std::numeric_limits<Unsigned>::max()) {
        return fmt::format("„{}“ liegt nicht zwischen 0 und {}", text, std::numeric_limits<Unsigned>::max());
    }
    into = static_cast<Unsigned>(*whole);
    return std::nullopt;
}
inline CellFault read_cell(const CsvDialect&, std::string_view text, std::uint32_t& into) {
    return read_unsigned(text, into);
}
inline CellFault read_cell(const CsvDialect&, std::string_view text, std::optional<std::uint64_t>& into) {
    if (text.empty()) {
        into.reset();
        return std::nullopt;
    }
    // Only ids SQLite can store: parse_csv_whole stops at the signed range.
    std::uint64_t id = 0;
    if (CellFault fault = read_unsigned(text, id)) return fault;
    into = id;
    return std::nullopt;
}
inline CellFault read_cell(const CsvDialect&, std::string_view text, std::vector<std::string>& into) {
    into.clear();
    if (text.empty()) return std::nullopt;
    auto parsed = parse_json_strict(text);
    const bool is_list = parsed && parsed->is_array() &&
                         std::all_of(parsed->begin(), parsed->end(), [](const Json& item) { return item.is_string(); });
    if (!is_list) return fmt::format("„{}“ ist keine Farbliste (JSON-Array aus Texten, z. B. [\"#FF0000\"])", text);
    for (const Json& item : *parsed) into.push_back(item.get<std::string>());
    return std::nullopt;
}

// Where each field's column stands in a file's header, and what the header
// holds besides.
struct CsvLayout {
    std::vector<std::optional<std::size_t>> field_columns;  // per field, in field order
    std::vector<std::string> unknown_columns;               // in the header's order
    std::vector<std::string> missing_required;              // keys, in field order
};

// Whether the field may be left out of a file: its decoder accepts an absent key.
template <typename Field>
bool may_be_absent(const Field& field) {
    static const Json kAbsent = Json::object();
    return field.decode(kAbsent, field.key).has_value();
}

template <const auto& Fields>
CsvLayout csv_layout(const CsvReader& reader) {
    CsvLayout layout;
    std::vector<bool> claimed(reader.header().size(), false);
    for_each_field(Fields, [&](const auto& field, int) {
        const auto column = reader.column_index(field.key);
        layout.field_columns.push_back(column);
        if (column) {
            claimed[*column] = true;
        } else if (!may_be_absent(field)) {
            layout.missing_required.emplace_back(field.key);
        }
    });
    for (std::size_t index = 0; index < claimed.size(); ++index) {
        if (!claimed[index]) layout.unknown_columns.push_back(reader.header()[index]);
    }
    return layout;
}

struct CsvFieldFault {
    std::string column;
    std::string reason;
};

// Reads a row into `record`: every field from its column, or, when the file
// has none, what the field's decoder makes of an absent key. Answers every
// cell that cannot be read.
template <const auto& Fields, typename Record>
std::vector<CsvFieldFault> read_csv_record(const CsvDialect& dialect, const CsvLayout& layout, const CsvRow& row,
                                           Record& record) {
    static const Json kAbsent = Json::object();
    std::vector<CsvFieldFault> faults;
    for_each_field(Fields, [&](const auto& field, int position) {
        auto& member = record.*(field.member);
        const auto column = layout.field_columns[static_cast<std::size_t>(position)];
        if (!column) {
            if (auto absent = field.decode(kAbsent, field.key)) member = std::move(*absent);
            return;
        }
        if (CellFault fault = read_cell(dialect, row.fields[*column], member)) {
            faults.push_back({std::string(field.key), std::move(*fault)});
        }
    });
    return faults;
}

}  // namespace trolvin
