#pragma once

#include <time.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace trolvin::testing {

// The local time of a test: the zone TZ names, the one before restored at the end.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTimeZone() {
        if (saved_) {
            ::setenv("TZ", saved_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> saved_;
};

// Central European time with its summer time: the clock goes back from 03:00
// to 02:00 on the last Sunday of October. Written out, so no zone database is needed.
inline constexpr char kCentralEuropeanTime[] = "CET-1CEST,M3.5.0,M10.5.0/3";

}  // namespace trolvin::testing
