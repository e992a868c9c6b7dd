/*
 * Scans text for its first malformed UTF-8 sequence, stepping over ASCII bytes without decoding
 * them.
 */
#include "core/support/utf8_check.h"

#include <unicode/utf8.h>

#include <cstdint>

namespace trolvin {

std::optional<std::size_t> invalid_utf8_offset(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t offset = 0;
    while (offset < length) {
        // U8_NEXT moves the offset past the bytes it reads, even malformed ones, so the sequence's
        // start is kept beforehand.
        const std::int32_t start = offset;
        if (bytes[offset] < 0x80) {
            ++offset;
            continue;
        }
        UChar32 code_point = 0;
        U8_NEXT(bytes, offset, length, code_point);
        if (code_point < 0) return static_cast<std::size_t>(start);
    }
    return std::nullopt;
}

}  // namespace trolvin
