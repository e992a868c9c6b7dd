#include "core/records/colors_text.h"

#include "core/json/json_strict.h"

namespace trolvin {

std::string colors_to_text(const std::vector<std::string>& colors) {
    if (colors.empty()) return {};
    try {
        return Json(colors).dump();
    } catch (const Json::exception&) {
        // text that is not UTF-8 cannot be written as JSON
        return {};
    }
}

std::vector<std::string> colors_from_text(std::string_view text) {
    if (text.empty()) return {};
    auto parsed = parse_json_strict(text);
    if (!parsed || !parsed->is_array()) return {};
    std::vector<std::string> colors;
    for (const Json& item : *parsed) {
        if (!item.is_string()) return {};
        colors.push_back(item.get<std::string>());
    }
    return colors;
}

}  // namespace trolvin
