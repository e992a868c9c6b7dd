/*
 * Brings material names into one spelling, so that they can be compared as plain strings.
 */
#include "core/print_files/material_names.h"

#include "core/support/text_keys.h"
#include "core/support/unicode_text.h"

namespace trolvin {

std::string normalised_material(std::string_view material) {
    std::string upper = utf8_of(upper_case(utf16_of(material)));
    for (char& c : upper) {
        // Done before trimming and merging, so "_pla__basic" loses its leading underscore and
        // keeps one blank in the middle.
        if (c == '_' || c == '\t') c = ' ';
    }
    const std::string trimmed = trim_white_space(upper);
    std::string out;
    out.reserve(trimmed.size());
    for (char c : trimmed) {
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out.push_back(c);
    }
    return out;
}

}  // namespace trolvin
