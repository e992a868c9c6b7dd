#include "core/support/text_keys.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <array>
#include <charconv>
#include <stdexcept>

#include "core/support/sha256.h"

namespace trolvin {

namespace {

// Full Unicode lower-case mapping (one character may become several), without
// language-specific rules.
icu::UnicodeString lower_case(std::string_view text) {
    icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    unicode.toLower(icu::Locale::getRoot());
    return unicode;
}

bool is_white_space(UChar32 c) { return u_hasBinaryProperty(c, UCHAR_WHITE_SPACE); }

bool is_alphanumeric(UChar32 c) {
    if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
    switch (u_charType(c)) {
        case U_DECIMAL_DIGIT_NUMBER:
        case U_LETTER_NUMBER:
        case U_OTHER_NUMBER: return true;
        default: return false;
    }
}

bool is_slug_separator(UChar32 c) {
    switch (c) {
        case ',': case '.': case ':': case ';': case '/': case '(': case ')': return true;
        default: return is_white_space(c);
    }
}

bool is_ascii_alphanumeric(UChar32 c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::string to_utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Walks the code points of a UTF-16 string.
template <typename Visit>
void for_each_code_point(const icu::UnicodeString& text, Visit visit) {
    for (int32_t i = 0; i < text.length();) {
        const UChar32 c = text.char32At(i);
        visit(c);
        i += U16_LENGTH(c);
    }
}

icu::UnicodeString trimmed(const icu::UnicodeString& text) {
    int32_t begin = 0;
    int32_t end = text.length();
    while (begin < end && is_white_space(text.char32At(begin))) begin += U16_LENGTH(text.char32At(begin));
    while (end > begin) {
        const int32_t last = text.getChar32Start(end - 1);
        if (!is_white_space(text.char32At(last))) break;
        end = last;
    }
    return icu::UnicodeString(text, begin, end - begin);
}

icu::UnicodeString from_utf8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

}  // namespace

std::string trim_white_space(std::string_view text) { return to_utf8(trimmed(from_utf8(text))); }

bool is_blank(std::string_view text) { return trimmed(from_utf8(text)).isEmpty(); }

std::string slug_key(std::string_view text) {
    const icu::UnicodeString lowered = lower_case(to_utf8(trimmed(from_utf8(text))));
    std::string out;
    bool last_was_separator = false;
    for_each_code_point(lowered, [&](UChar32 c) {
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
    const auto first = out.find_first_not_of('_');
    if (first == std::string::npos) return {};
    const auto last = out.find_last_not_of('_');
    return out.substr(first, last - first + 1);
}

std::string natural_key(std::string_view text) {
    const icu::UnicodeString lowered = lower_case(text);
    icu::UnicodeString kept;
    for_each_code_point(lowered, [&](UChar32 c) {
        if (c == ' ' || c == '-') {
            kept.append(static_cast<UChar32>('-'));
        } else if (is_alphanumeric(c)) {
            kept.append(c);
        }
    });
    return to_utf8(kept);
}

std::string code_key(std::string_view product_code) {
    icu::UnicodeString lowered = lower_case(to_utf8(trimmed(from_utf8(product_code))));
    lowered.findAndReplace(icu::UnicodeString(u" "), icu::UnicodeString(u"-"));
    return to_utf8(lowered);
}

std::string collision_suffix(std::int64_t id, std::string_view text) {
    std::string input = std::to_string(id);
    input.append(text);
    return sha256_hex(input).substr(0, 6);
}

std::string diameter_text(double diameter) {
    // Fixed notation from to_chars is the shortest text that reads back exactly.
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), diameter, std::chars_format::fixed);
    if (result.ec != std::errc()) throw std::runtime_error("diameter cannot be written");
    return std::string(buffer.data(), result.ptr);
}

}  // namespace trolvin
