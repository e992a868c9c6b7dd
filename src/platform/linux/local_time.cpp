#include "platform/local_time.h"

#include <algorithm>

namespace trolvin::platform {

std::tm local_time(std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    return local;
}

std::vector<std::time_t> moments_of_local_time(const std::tm& local) {
    std::vector<std::time_t> moments;
    // Read once as standard time and once as summer time: each reading that
    // gives the same clock back is a moment of its own.
    for (const int dst : {0, 1}) {
        std::tm asked = local;
        asked.tm_isdst = dst;
        const std::time_t moment = std::mktime(&asked);
        if (moment == static_cast<std::time_t>(-1)) continue;
        const std::tm back = local_time(moment);
        const bool same = back.tm_year == local.tm_year && back.tm_mon == local.tm_mon && back.tm_mday == local.tm_mday &&
                          back.tm_hour == local.tm_hour && back.tm_min == local.tm_min && back.tm_sec == local.tm_sec;
        if (same && std::find(moments.begin(), moments.end(), moment) == moments.end()) moments.push_back(moment);
    }
    std::sort(moments.begin(), moments.end());
    return moments;
}

}  // namespace trolvin::platform
