#include "core/inventory/utf16_order.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace trolvin {

namespace {

// The code point starting at `at`, or -1 for bytes that start no valid sequence.
std::int32_t code_point_at(std::string_view text, std::size_t at) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    auto i = static_cast<int32_t>(at);
    UChar32 c = 0;
    U8_NEXT(bytes, i, static_cast<int32_t>(text.size()), c);
    return c;
}

// A rank that sorts code points as their UTF-16 forms sort.
std::int64_t utf16_rank(std::int32_t c) {
    if (c < 0xD800) return c;
    if (c >= 0x10000) return 0xD800 + (c - 0x10000);
    return c + 0x110000;  // U+E000..U+FFFF after every pair
}

}  // namespace

int compare_utf16_order(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    const auto differ = std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(common), b.begin());
    std::size_t at = static_cast<std::size_t>(differ.first - a.begin());
    if (at == common) return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
    // Back to the first byte of the code point the texts differ in.
    while (at > 0 && (static_cast<unsigned char>(a[at]) & 0xC0) == 0x80) --at;
    const std::int32_t x = code_point_at(a, at);
    const std::int32_t y = code_point_at(b, at);
    if (x >= 0 && y >= 0) {
        const std::int64_t rx = utf16_rank(x);
        const std::int64_t ry = utf16_rank(y);
        if (rx != ry) return rx < ry ? -1 : 1;
    }
    const auto byte_a = static_cast<unsigned char>(*differ.first);
    const auto byte_b = static_cast<unsigned char>(*differ.second);
    return byte_a < byte_b ? -1 : 1;
}

}  // namespace trolvin
