#pragma once

#include <string>
#include <string_view>

#include "core/json/json_strict.h"
#include "core/json/json_text_writer.h"
#include "core/records/record_table.h"
#include "core/records/row_reader.h"
#include "core/support/result.h"

namespace trolvin {

// A JSON object kept as its text (written by dump_json): stored as it is,
// answered as the object it holds, without parsing it again for a list.
struct JsonObjectText {
    std::string text = "{}";

    bool operator==(const JsonObjectText&) const = default;
};

// Reads `key` as a JSON object; absent is the empty object.
Result<JsonObjectText> json_object_or_empty(const Json& object, std::string_view key);

// The text is our own dump_json output; text that does not parse answers null.
OrderedJson answer_value(const JsonObjectText& value);
inline void write_value(JsonTextWriter& out, const JsonObjectText& value) { out.json_text(value.text); }
inline void read_value(RowReader& row, int index, JsonObjectText& into) { row.text(index, into.text); }
template <typename Statement>
void bind_value(Statement& statement, int index, const JsonObjectText& value) {
    bind_text(statement, index, value.text);
}

}  // namespace trolvin
