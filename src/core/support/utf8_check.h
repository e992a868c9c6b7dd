#pragma once

#include <unicode/utf8.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace trolvin {

// Offset of the first byte that breaks UTF-8, if any. ICU counts in 32 bits;
// the caller keeps the text below 2 GiB.
std::optional<std::size_t> invalid_utf8_offset(std::string_view text);

// Walks the code points of UTF-8 text as visit(code point, first byte, byte
// after it); a byte that starts no valid sequence counts as U+FFFD, as ICU
// reads it.
template <typename Visit>
void for_each_code_point(std::string_view text, Visit visit) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t i = 0; i < length;) {
        const std::int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) c = 0xFFFD;
        visit(static_cast<char32_t>(c), start, i);
    }
}

}  // namespace trolvin
