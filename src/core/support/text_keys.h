#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace trolvin {

// Key forms of texts: the catalogue's keys, and the matching of names
// elsewhere (materials, projects). All take and give UTF-8.

// Slug form: trimmed, lower-cased; runs of blanks and , . : ; / ( ) become one
// "_"; ASCII letters, digits, "_" and "-" stay; everything else is dropped.
std::string slug_key(std::string_view text);

// Natural-key form: lower-cased, ASCII blanks to "-", then only letters,
// digits and "-" are kept.
std::string natural_key(std::string_view text);

// Product-code key: trimmed, lower-cased, ASCII blanks to "-"; nothing removed.
std::string code_key(std::string_view product_code);

// First six hex digits of the SHA-256 of the decimal id followed by the text;
// appended after "-" to a key that collides.
std::string collision_suffix(std::int64_t id, std::string_view text);

// Unicode White_Space removed from both ends.
std::string trim_white_space(std::string_view text);

// Whether the text holds nothing but Unicode White_Space.
bool is_blank(std::string_view text);

// A diameter in its shortest decimal form that reads back as the same double,
// without exponent and without ".0" for whole numbers (1.75, 3).
std::string diameter_text(double diameter);

}  // namespace trolvin
