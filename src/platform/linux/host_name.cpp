/*
 * Asks the system for the name and passes on its errno.
 */
#include "platform/host_name.h"

#include <unistd.h>

#include <array>
#include <cerrno>

namespace trolvin::platform {

std::expected<std::string, std::error_code> host_name() {
    std::array<char, 256> name{};
    // The last byte is held back and stays zero, ending the string.
    if (::gethostname(name.data(), name.size() - 1) != 0) {
        return std::unexpected(std::error_code(errno, std::generic_category()));
    }
    return std::string(name.data());
}

}  // namespace trolvin::platform
