/*
 * Turns the catalogue's records into one SHA-256 text that changes when a hashed field changes.
 * Each record becomes a line through join_fields, and the lines are sorted before hashing, so
 * reordering records alone leaves the hash as it was.
 */
#include "core/catalogue/bundle_hash.h"

#include <algorithm>

#include "core/support/text_keys.h"
#include "core/support/sha256.h"

namespace trolvin {

std::string join_fields(std::initializer_list<std::string_view> fields) {
    std::string joined;
    bool first = true;
    for (const std::string_view field : fields) {
        // A flag, not a test for empty text, so an empty first field keeps its separator: {"",
        // "x"} gives "|x".
        if (!first) joined.push_back('|');
        joined.append(field);
        first = false;
    }
    return joined;
}

std::string bundle_hash(const std::vector<TemplateData>& records) {
    std::vector<std::string> lines;
    lines.reserve(records.size());
    for (const TemplateData& r : records) {
        lines.push_back(join_fields({r.manufacturer, r.product_key, r.variant_key, r.material, diameter_text(r.diameter),
                                     r.color_name_en, r.color_name_de, r.color_hex, r.color_code,
                                     std::to_string(r.empty_weight), std::to_string(r.initial_weight)}));
    }
    std::sort(lines.begin(), lines.end());  // std::string compares as unsigned bytes
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text.push_back('\n');
        text.append(lines[i]);
    }
    return sha256_hex(text);
}

}  // namespace trolvin
