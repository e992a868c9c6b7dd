#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace trolvin {

// Offset of the first byte that breaks UTF-8, if any. ICU counts in 32 bits;
// the caller keeps the text below 2 GiB.
std::optional<std::size_t> invalid_utf8_offset(std::string_view text);

}  // namespace trolvin
