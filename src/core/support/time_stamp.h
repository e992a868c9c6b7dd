#pragma once

#include <ctime>
#include <string>

namespace trolvin {

// The local time as "%Y-%m-%d_%H%M%S" (2025-03-07_141502): fixed-width fields,
// so names that carry it sort in the order they were made.
std::string local_time_stamp(std::time_t when);

}  // namespace trolvin
