#pragma once

#include <expected>
#include <span>
#include <system_error>

namespace trolvin::platform {

// Fills `out` from the system's source of randomness fit for keys and tokens.
std::expected<void, std::error_code> fill_random(std::span<unsigned char> out);

}  // namespace trolvin::platform
