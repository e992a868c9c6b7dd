#pragma once

#include <string>
#include <vector>

#include "core/json/json_strict.h"
#include "core/support/app_context.h"
#include "core/support/result.h"

namespace trolvin {

// The grams used in one bucket of days (`bucket_start` its first day, local)
// of one material.
struct UsageBucket {
    std::string bucket_start;
    std::string material;
    double grams = 0;
};

enum class BucketSize { day, week, month };

// The grams of the prints from `from` to `to` (local dates, both included),
// per bucket and material, ordered by bucket, then material. Weeks start on
// Monday; a month on its first.
Result<std::vector<UsageBucket>> get_usage_stats(const AppContext& app, const std::string& from,
                                                 const std::string& to, BucketSize bucket);

// Decoder: "day", "week" or "month".
Result<BucketSize> required_bucket(const Json& object, std::string_view key);

OrderedJson to_answer(const std::vector<UsageBucket>& buckets);

}  // namespace trolvin
