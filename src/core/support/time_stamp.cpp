/*
 * Formats a time as local text: the platform layer breaks it into fields, strftime writes the
 * characters.
 */
#include "core/support/time_stamp.h"

#include <array>

#include "platform/local_time.h"

namespace trolvin {

std::string local_time_stamp(std::time_t when) {
    const std::tm local = platform::local_time(when);
    std::array<char, 32> stamp{};
    std::strftime(stamp.data(), stamp.size(), "%Y-%m-%d_%H%M%S", &local);
    return stamp.data();
}

}  // namespace trolvin
