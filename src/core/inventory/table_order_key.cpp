#include "core/inventory/table_order_key.h"

#include <unicode/utf16.h>

#include <bit>
#include <cmath>

#include "core/support/utf8_check.h"

namespace trolvin {

namespace {

// A byte of a text: 0x00 is written 00 FF, and 00 01 ends the text, so a text
// sorts before every longer one it begins.
void put_text_byte(std::string& out, unsigned char byte) {
    out.push_back(static_cast<char>(byte));
    if (byte == 0) out.push_back(static_cast<char>(0xFF));
}

void end_text(std::string& out) {
    out.push_back('\0');
    out.push_back('\x01');
}

// UTF-16 code units, big-endian: byte order is code unit order. A byte that
// starts no valid sequence counts as U+FFFD.
void put_utf16(std::string& out, std::string_view text) {
    for_each_code_point(text, [&](char32_t c, std::int32_t, std::int32_t) {
        UChar units[2];
        int32_t count = 0;
        U16_APPEND_UNSAFE(units, count, static_cast<UChar32>(c));  // a valid code point here
        for (int32_t u = 0; u < count; ++u) {
            put_text_byte(out, static_cast<unsigned char>(units[u] >> 8));
            put_text_byte(out, static_cast<unsigned char>(units[u] & 0xFF));
        }
    });
    end_text(out);
}

void put_bytes(std::string& out, std::string_view text) {
    for (const char c : text) put_text_byte(out, static_cast<unsigned char>(c));
    end_text(out);
}

void put_big_endian(std::string& out, std::uint64_t bits) {
    for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<char>((bits >> shift) & 0xFF));
}

// A flag (finite or not), then the double's bits made to sort as unsigned
// numbers; -0 is 0, as the page's a - b finds them equal.
void put_number(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out.push_back('\0');
        put_big_endian(out, 0);
        return;
    }
    out.push_back('\x01');
    auto bits = std::bit_cast<std::uint64_t>(value == 0 ? 0.0 : value);
    bits = (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
    put_big_endian(out, bits);
}

}  // namespace

std::string table_order_key(const SortedValue& value, bool descending, std::string_view manufacturer,
                            std::string_view name_en, std::int64_t id) {
    std::string key;
    key.reserve(2 * (value.text ? value.text->size() : 8) + manufacturer.size() + name_en.size() + 24);
    if (value.number) {
        put_number(key, *value.number);
    } else {
        put_utf16(key, value.text.value_or(std::string_view()));
    }
    if (descending) {
        for (char& byte : key) byte = static_cast<char>(~static_cast<unsigned char>(byte));
    }
    put_bytes(key, manufacturer);
    put_bytes(key, name_en);
    put_big_endian(key, static_cast<std::uint64_t>(id) ^ (std::uint64_t{1} << 63));
    return key;
}

}  // namespace trolvin
