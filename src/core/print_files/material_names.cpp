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

std::string material_family(std::string_view material) {
    std::string family = normalised_material(material);
    if (const auto blank = family.find(' '); blank != std::string::npos) family.resize(blank);
    while (!family.empty() && family.back() == '+') family.pop_back();
    return family;
}

}  // namespace trolvin
