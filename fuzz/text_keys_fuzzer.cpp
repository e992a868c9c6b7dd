// slug_key and natural_key on arbitrary bytes, valid UTF-8 or not.
#include <unicode/utf8.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/support/text_keys.h"

namespace {

bool is_valid_utf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

// A slug holds only a-z, 0-9, "_" and "-" and never starts or ends with "_" (an
// underscore of the text itself stays, so "__" may occur).
bool is_slug(std::string_view key) {
    for (const char c : key) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!allowed) return false;
    }
    if (key.empty()) return true;
    return key.front() != '_' && key.back() != '_';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const std::string slug = trolvin::slug_key(text);
    if (!is_slug(slug)) std::abort();
    if (trolvin::slug_key(slug) != slug) std::abort();

    const std::string natural = trolvin::natural_key(text);
    if (!is_valid_utf8(natural)) std::abort();
    if (natural.find(' ') != std::string::npos) std::abort();

    if (!is_valid_utf8(trolvin::code_key(text))) std::abort();
    const std::string trimmed = trolvin::trim_white_space(text);
    if (trolvin::is_blank(text) != trimmed.empty()) std::abort();
    return 0;
}
