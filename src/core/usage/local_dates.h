#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/json_strict.h"
#include "core/support/result.h"

namespace trolvin {

// Calendar dates of the user's local time as the page writes them: a day
// "2026-12-15", a moment "2026-12-15T14:30". They sort as text in time order.

bool is_local_date(std::string_view text);
bool is_local_date_time(std::string_view text);

// Days since 1970-01-01 of a valid local date, and back.
std::int64_t days_since_epoch(std::string_view date);
std::string date_of_days(std::int64_t days);

// The Monday of the week of `date`, and the first of its month.
std::string week_start(std::string_view date);
std::string month_start(std::string_view date);

// Field decoders: a string that is a local date.
Result<std::string> required_local_date(const Json& object, std::string_view key);
Result<std::optional<std::string>> optional_local_date(const Json& object, std::string_view key);

}  // namespace trolvin
