#pragma once

#include <expected>
#include <string>
#include <system_error>

namespace trolvin::platform {

// This computer's name on the network, as the system knows it.
std::expected<std::string, std::error_code> host_name();

}  // namespace trolvin::platform
