/*
 * Takes a JSON object out of a request as text and turns such text back into a value for an
 * answer.
 */
#include "core/records/json_object_text.h"

#include <fmt/format.h>

#include "core/json/json_fields.h"

namespace trolvin {

Result<JsonObjectText> json_object_or_empty(const Json& object, std::string_view key) {
    auto it = object.find(key);
    if (it == object.end()) return JsonObjectText{};
    // Only an absent key gives the empty object; an explicit null is refused like a number or an
    // array.
    if (!it->is_object()) {
        return std::unexpected(
            fmt::format("invalid type: {}, expected an object at field `{}`", describe_json_value(*it), key));
    }
    return JsonObjectText{dump_json(OrderedJson(*it))};
}

OrderedJson answer_value(const JsonObjectText& value) {
    // The last argument turns exceptions off, so broken text does not throw.
    return OrderedJson::parse(value.text, nullptr, false);
}

}  // namespace trolvin
