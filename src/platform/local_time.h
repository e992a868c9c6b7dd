#pragma once

#include <ctime>
#include <vector>

namespace trolvin::platform {

// The calendar time of `moment` in the user's time zone.
std::tm local_time(std::time_t moment);

// Every moment whose local time reads `local` (its date and clock fields),
// earliest first: one as a rule, two in the hour the clock goes back, none in
// the hour it skips.
std::vector<std::time_t> moments_of_local_time(const std::tm& local);

}  // namespace trolvin::platform
