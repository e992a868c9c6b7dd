/*
 * Adds up the grams used per period and material over a range of days. One query delivers the
 * usage rows, a loop sums them as integer micrograms in a map keyed by the bucket's first day and
 * the material, and the map's order becomes the order of the answer. Periods without usage do not
 * appear in it. The bucket size comes from a strict text decoder, and the result has its own
 * conversion to JSON.
 */
#include "core/usage/usage_stats.h"

#include <fmt/format.h>

#include <map>
#include <utility>

#include "core/inventory/grams.h"
#include "core/json/json_fields.h"
#include "core/storage/data_dir.h"
#include "core/storage/sqlite_helpers.h"
#include "core/records/record_table.h"
#include "core/usage/local_dates.h"

namespace trolvin {

namespace {

// Read through the covering index on (printed_at, material, grams), in its
// order; summed here, which costs less than SQLite's grouping by an
// expression (a sort of every row).
constexpr char kUsagesOfDaysSql[] =
    "SELECT printed_at, material, grams FROM print_usages WHERE printed_at >= ?1 AND printed_at <= ?2";

// Names a bucket by its first day. For a Wednesday the 15th that is the 13th by week, the 1st by
// month and the 15th itself by day.
std::string bucket_of(std::string_view day, BucketSize bucket) {
    switch (bucket) {
        case BucketSize::week:
            return week_start(day);
        case BucketSize::month:
            return month_start(day);
        case BucketSize::day:
            break;
    }
    return std::string(day);
}

}  // namespace

// Only the three exact lower-case words pass. A value that is not a string fails earlier, with the
// error of required_string.
Result<BucketSize> required_bucket(const Json& object, std::string_view key) {
    auto text = required_string(object, key);
    if (!text) return std::unexpected(text.error());
    if (*text == "day") return BucketSize::day;
    if (*text == "week") return BucketSize::week;
    if (*text == "month") return BucketSize::month;
    return std::unexpected(fmt::format("invalid value: {}, expected \"day\", \"week\" or \"month\" at field `{}`",
                                       describe_json_value(object.at(key)), key));
}

Result<std::vector<UsageBucket>> get_usage_stats(const AppContext& app, const std::string& from,
                                                 const std::string& to, BucketSize bucket) {
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    // The pair sorts by bucket start and then material; dates written year first sort by time as
    // plain text.
    std::map<std::pair<std::string, std::string>, std::int64_t> micrograms;
    try {
        auto query = prepare_raw(*db, kUsagesOfDaysSql);
        if (!query && names_a_missing_table(query.error())) return std::vector<UsageBucket>{};
        if (!query) return std::unexpected(query.error());
        sqlite3_stmt* statement = query->get();
        bind_text(statement, 1, from);
        // Every moment of the last day sorts before its last minute's end.
        bind_text(statement, 2, to + "T23:59");
        // Rows come by time: the day and its bucket change rarely, and the
        // material of a row is mostly that of the one before.
        std::string day;
        std::string bucket_start;
        std::string material;
        // Points at the running sum inside the map. Inserting into a std::map does not move its
        // other entries, so the pointer stays valid while new keys are added.
        std::int64_t* sum = nullptr;
        int step = SQLITE_OK;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
            // These views are valid only until the next step of the statement, which is why day
            // and material are copied into strings for the comparison.
            const std::string_view printed_at = column_text(statement, 0);
            const std::string_view row_material = column_text(statement, 1);
            const std::string_view row_day = printed_at.substr(0, 10);
            // A row with the same day and material as the one before goes straight to the sum,
            // without a map lookup or date calculation.
            if (sum == nullptr || row_day != day || row_material != material) {
                if (row_day != day) {
                    // A row whose first ten characters are no date is left out. The remembered day
                    // stays as it was, so the following rows are still compared correctly.
                    if (!is_local_date(row_day)) continue;
                    day.assign(row_day);
                    bucket_start = bucket_of(day, bucket);
                }
                material.assign(row_material);
                // Creates the entry with 0 if it is new. A new day within the same week or month
                // finds the existing sum again.
                sum = &micrograms[{bucket_start, material}];
            }
            *sum += to_micrograms(sqlite3_column_double(statement, 2));
        }
        // After a failed step the sums are incomplete, so the error is returned in their place.
        if (step != SQLITE_DONE) return std::unexpected(std::string(sqlite3_errmsg(db->getHandle())));
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
    std::vector<UsageBucket> buckets;
    buckets.reserve(micrograms.size());
    // Converted to grams only here, so rounding does not build up from row to row.
    for (const auto& [key, amount] : micrograms) buckets.push_back({key.first, key.second, to_grams(amount)});
    return buckets;
}

OrderedJson to_answer(const std::vector<UsageBucket>& buckets) {
    OrderedJson out = OrderedJson::array();
    for (const UsageBucket& bucket : buckets) {
        out.push_back({{"bucket_start", bucket.bucket_start}, {"material", bucket.material}, {"grams", bucket.grams}});
    }
    return out;
}

}  // namespace trolvin
