#pragma once

#include <unicode/uchar.h>

#include <cstdint>
#include <expected>
#include <stdexcept>
#include <string>
#include <string_view>

namespace trolvin {

// ICU's character properties, case mappings and decomposition. Its common
// library carries more relocations than the rest of the program, and most
// commands never look at a character's properties: it is loaded at the first
// call here, not at every start. UTF-16 is ICU's own form; the macros of
// <unicode/utf16.h> walk it without the library.

// Thrown by the functions below when ICU cannot be loaded: the command that
// needed it answers this text instead, and its transaction writes nothing.
class UnicodeUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// UTF-8 to UTF-16 and back; an ill-formed sequence becomes U+FFFD.
std::u16string utf16_of(std::string_view utf8);
std::string utf8_of(std::u16string_view utf16);

// Full case mappings (one character may become several) without a language's
// rules.
std::u16string lower_case(std::u16string_view text);
std::u16string upper_case(std::u16string_view text);

// Canonical decomposition (NFD); the text as it is when it cannot be decomposed.
std::u16string decomposed(std::u16string_view text);

bool has_property(char32_t c, UProperty property);
// The general category, one of UCharCategory.
std::int8_t character_type(char32_t c);

// Loads ICU's common library from `file_name`: nothing, or why it cannot be
// loaded as the user reads it. The functions above load the library the
// program was built against, once.
std::expected<void, std::string> load_unicode_library(const char* file_name);

}  // namespace trolvin
