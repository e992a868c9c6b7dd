/*
 * Converts through localtime_r, which fills the caller's struct, not shared storage.
 */
#include "platform/local_time.h"

namespace trolvin::platform {

std::tm local_time(std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    return local;
}

}  // namespace trolvin::platform
