/*
 * Converts a colour list to its stored JSON text and back, with empty text standing for the empty
 * list in both directions.
 */
#include "core/records/colors_text.h"

#include "core/json/json_strict.h"

namespace trolvin {

std::string colors_to_text(const std::vector<std::string>& colors) {
    if (colors.empty()) return {};
    return Json(colors).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::vector<std::string> colors_from_text(std::string_view text) {
    if (text.empty()) return {};
    auto parsed = parse_json_strict(text);
    if (!parsed || !parsed->is_array()) return {};
    std::vector<std::string> colors;
    colors.reserve(parsed->size());
    for (const Json& item : *parsed) {
        // One item that is not a string discards the whole list, including colours already
        // collected.
        if (!item.is_string()) return {};
        colors.push_back(item.get<std::string>());
    }
    return colors;
}

}  // namespace trolvin
