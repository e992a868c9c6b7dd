#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <span>
#include <string>

namespace trolvin {

// Reads the next bytes of a stream into the buffer: how many (0 at the end),
// or the error text a user sees.
using ChunkReader = std::function<std::expected<std::size_t, std::string>(std::span<char> buffer)>;

}  // namespace trolvin
