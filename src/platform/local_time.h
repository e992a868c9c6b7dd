#pragma once

#include <ctime>

namespace trolvin::platform {

// The calendar time of `moment` in the user's time zone.
std::tm local_time(std::time_t moment);

}  // namespace trolvin::platform
