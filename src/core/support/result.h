#pragma once

#include <expected>
#include <string>

namespace trolvin {

// What an operation gives back: its value, or the text of what went wrong,
// final as the user or the calling script reads it.
template <typename T>
using Result = std::expected<T, std::string>;

}  // namespace trolvin
