#include "core/print_files/material_names.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "core/support/text_keys.h"

namespace trolvin {

std::string normalised_material(std::string_view material) {
    std::string upper;
    icu::UnicodeString::fromUTF8(icu::StringPiece(material.data(), static_cast<std::int32_t>(material.size())))
        .toUpper(icu::Locale::getRoot())
        .toUTF8String(upper);
    for (char& c : upper) {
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
