/*
 * Breaks the time down with localtime_r into a local tm, so no static buffer is shared.
 */
#include "time_stamp.h"

#include <array>

namespace trolvin {

std::string local_time_stamp(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    std::array<char, 32> stamp{};
    std::strftime(stamp.data(), stamp.size(), "%Y-%m-%d_%H%M%S", &local);
    return stamp.data();
}

}  // namespace trolvin
