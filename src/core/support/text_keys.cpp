/*
 * Turns texts into keys: they are converted to UTF-16, lower-cased, then filtered or substituted
 * by rules that differ between slug_key, natural_key and code_key. The trimming and blank checks
 * work on bytes for ASCII input and go through UTF-16 otherwise. collision_suffix and
 * diameter_text need no Unicode handling: one shortens a hash, the other prints a number.
 */
#include "core/support/text_keys.h"

#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <stdexcept>

#include "core/support/sha256.h"
#include "core/support/unicode_text.h"

namespace trolvin {

namespace {

bool is_white_space(char32_t c) { return has_property(c, UCHAR_WHITE_SPACE); }

bool is_alphanumeric(char32_t c) {
    if (has_property(c, UCHAR_ALPHABETIC)) return true;
    switch (character_type(c)) {
        case U_DECIMAL_DIGIT_NUMBER:
        case U_LETTER_NUMBER:
        case U_OTHER_NUMBER: return true;
        default: return false;
    }
}

bool is_slug_separator(char32_t c) {
    switch (c) {
        case ',': case '.': case ':': case ';': case '/': case '(': case ')': return true;
        default: return is_white_space(c);
    }
}

bool is_ascii_alphanumeric(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Walks the code points of a UTF-16 string.
template <typename Visit>
void for_each_code_point(std::u16string_view text, Visit visit) {
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t i = 0; i < length;) {
        UChar32 c = 0;
        // U16_NEXT itself moves i past one or two units, so the loop has no step of its own; a
        // lone surrogate is visited as it is.
        U16_NEXT(text.data(), i, length, c);
        visit(static_cast<char32_t>(c));
    }
}

// The result is a view into `text`, which must outlive it. Both walks go by whole code points and
// the backward one stops at `begin`, so white space alone gives an empty view.
std::u16string_view trimmed(std::u16string_view text) {
    std::int32_t begin = 0;
    auto end = static_cast<std::int32_t>(text.size());
    while (begin < end) {
        std::int32_t next = begin;
        UChar32 c = 0;
        U16_NEXT(text.data(), next, end, c);
        if (!is_white_space(static_cast<char32_t>(c))) break;
        begin = next;
    }
    while (end > begin) {
        std::int32_t last = end;
        UChar32 c = 0;
        U16_PREV(text.data(), begin, last, c);
        if (!is_white_space(static_cast<char32_t>(c))) break;
        end = last;
    }
    return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

void append_code_point(std::u16string& text, char32_t c) {
    if (c <= 0xFFFF) {
        text.push_back(static_cast<char16_t>(c));
    } else {
        text.push_back(static_cast<char16_t>(U16_LEAD(c)));
        text.push_back(static_cast<char16_t>(U16_TRAIL(c)));
    }
}

}  // namespace

namespace {

// Most texts are ASCII, whose White_Space is these six: they are trimmed
// without ICU, which is then not loaded by commands that only check fields.
bool is_ascii(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

constexpr std::string_view kAsciiWhiteSpace = "\t\n\v\f\r ";

}  // namespace

std::string trim_white_space(std::string_view text) {
    if (!is_ascii(text)) return utf8_of(trimmed(utf16_of(text)));
    const auto first = text.find_first_not_of(kAsciiWhiteSpace);
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(kAsciiWhiteSpace) - first + 1));
}

bool is_blank(std::string_view text) {
    if (!is_ascii(text)) return trimmed(utf16_of(text)).empty();
    return text.find_first_not_of(kAsciiWhiteSpace) == std::string_view::npos;
}

// " PLA (Matte), Red " becomes "pla_matte_red": a run of separators gives one '_', even with
// dropped characters inside it. A typed '_' or '-' is kept and ends the run.
std::string slug_key(std::string_view text) {
    const std::u16string lowered = lower_case(trimmed(utf16_of(text)));
    std::string out;
    bool last_was_separator = false;
    for_each_code_point(lowered, [&](char32_t c) {
        if (is_slug_separator(c)) {
            if (last_was_separator || out.empty()) return;
            out.push_back('_');
            last_was_separator = true;
        } else if (is_ascii_alphanumeric(c) || c == '_' || c == '-') {
            out.push_back(static_cast<char>(c));
            last_was_separator = false;
        }
        // anything else is dropped and leaves the separator state as it was
    });
    // Underscores at both ends go, typed ones included; a text that leaves nothing else gives an
    // empty key.
    const auto first = out.find_first_not_of('_');
    if (first == std::string::npos) return {};
    const auto last = out.find_last_not_of('_');
    return out.substr(first, last - first + 1);
}

// Unlike slug_key, this keeps letters and digits of any script and neither trims nor merges: "PLA+
// Red-1" gives "pla-red-1", and two spaces give two hyphens.
std::string natural_key(std::string_view text) {
    const std::u16string lowered = lower_case(utf16_of(text));
    std::u16string kept;
    for_each_code_point(lowered, [&](char32_t c) {
        if (c == ' ' || c == '-') {
            kept.push_back(u'-');
        } else if (is_alphanumeric(c)) {
            append_code_point(kept, c);
        }
    });
    return utf8_of(kept);
}

// Inside the trimmed text only the plain space is replaced: " AB 1/2 " gives "ab-1/2". Going by
// units is enough, since a space is never half of a surrogate pair.
std::string code_key(std::string_view product_code) {
    std::u16string lowered = lower_case(trimmed(utf16_of(product_code)));
    for (char16_t& unit : lowered) {
        if (unit == u' ') unit = u'-';
    }
    return utf8_of(lowered);
}

// The decimal id and the text are hashed as one string and 6 hexadecimal digits are kept: 16^6 =
// 16,777,216 possible suffixes, so different inputs can still share one.
std::string collision_suffix(std::int64_t id, std::string_view text) {
    std::string input = std::to_string(id);
    input.append(text);
    return sha256_hex(input).substr(0, 6);
}

// 1.75 gives "1.75" and 3.0 gives "3", without an exponent at any size; the largest double has 309
// digits before the point, which the buffer holds.
std::string diameter_text(double diameter) {
    // Fixed notation from to_chars is the shortest text that reads back exactly.
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), diameter, std::chars_format::fixed);
    if (result.ec != std::errc()) throw std::runtime_error("diameter cannot be written");
    return std::string(buffer.data(), result.ptr);
}

}  // namespace trolvin
