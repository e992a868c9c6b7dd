#pragma once

#include <string_view>

namespace trolvin {

// Orders UTF-8 texts as JavaScript compares strings: by UTF-16 code units.
// This is the order of code points (and of UTF-8 bytes) except that a code
// point above U+FFFF (a surrogate pair, D800..DBFF first) comes before
// U+E000..U+FFFF. Bytes that are no valid UTF-8 compare as bytes. Answers
// below, at or above zero.
int compare_utf16_order(std::string_view a, std::string_view b);

}  // namespace trolvin
