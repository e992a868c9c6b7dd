/*
 * Checks local dates by the position of their characters and does calendar arithmetic on day
 * numbers. Both checks rest on parse_date, which reads the ten characters of the day, and add
 * their own exact length. Week arithmetic turns the text into days since 1970-01-01, shifts the
 * number and formats it again. The conversions do not report bad input, so a text should pass a
 * check or a field decoder first.
 */
#include "core/usage/local_dates.h"

#include <fmt/format.h>

#include "core/json/json_fields.h"

namespace trolvin {

namespace {

// Reads exactly `count` decimal digits, with no sign or space allowed. It does not check the
// length, so the caller must know that the range lies inside the text. After a false answer
// `value` may hold the digits read so far.
bool digits(std::string_view text, std::size_t from, std::size_t count, int& value) {
    value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// 2024 is a leap year, 1900 is not, and 2000 is again.
bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, as it indexes the table.
int days_in_month(int year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap(year) ? 29 : kDays[month - 1];
}

struct CivilDate {
    int year = 0;
    int month = 0;
    int day = 0;
};

// Looks at the first ten characters only, so "2026-12-15T14:30" parses as its day. Callers that
// accept nothing after the day compare the length themselves.
std::optional<CivilDate> parse_date(std::string_view text) {
    CivilDate date;
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    if (!digits(text, 0, 4, date.year) || !digits(text, 5, 2, date.month) || !digits(text, 8, 2, date.day)) {
        return std::nullopt;
    }
    // The month is tested before days_in_month uses it as an index. 2024-02-29 passes, 2026-02-29
    // does not.
    if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > days_in_month(date.year, date.month)) {
        return std::nullopt;
    }
    return date;
}

std::string format_date(const CivilDate& date) {
    return fmt::format("{:04}-{:02}-{:02}", date.year, date.month, date.day);
}

std::string not_a_date(const Json& value, std::string_view key) {
    return fmt::format("invalid value: {}, expected a date YYYY-MM-DD at field `{}`", describe_json_value(value), key);
}

}  // namespace

bool is_local_date(std::string_view text) { return text.size() == 10 && parse_date(text).has_value(); }

// The length test comes first because the later ones read fixed positions up to 15. Hours end at
// 23, so "T24:00" is refused, and so is a time with seconds.
bool is_local_date_time(std::string_view text) {
    int hour = 0;
    int minute = 0;
    return text.size() == 16 && parse_date(text) && text[10] == 'T' && text[13] == ':' && digits(text, 11, 2, hour) &&
           digits(text, 14, 2, minute) && hour < 24 && minute < 60;
}

// The civil-calendar conversions of H. Hinnant's date algorithms.
std::int64_t days_since_epoch(std::string_view text) {
    // A text that is no date counts as 1970-01-01 and gives 0.
    const CivilDate date = parse_date(text).value_or(CivilDate{1970, 1, 1});
    // The year is taken to start in March, so the leap day is its last day; January and February
    // belong to the year before.
    const std::int64_t year = date.year - (date.month <= 2 ? 1 : 0);
    // An era is 400 years or 146097 days, after which the calendar repeats. Integer division
    // rounds toward zero, so a negative year is shifted by 399 first to round down.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t year_of_era = year - era * 400;
    // Days since 1 March, using the 153 days of each five-month run from March. For 15 December
    // the month index is 9: (153 * 9 + 2) / 5 = 275, plus 14 gives 289.
    const std::int64_t day_of_year = (153 * (date.month + (date.month > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
    const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    // 719468 is the number of days from 0000-03-01 to 1970-01-01, which makes the latter 0.
    return era * 146097 + day_of_era - 719468;
}

// Runs the steps of days_since_epoch backwards, so both must keep the same March-based year and
// the same offset.
std::string date_of_days(std::int64_t days) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t day_of_era = days - era * 146097;
    // Takes out the leap days before dividing by 365. On the era's last day, 146096, this is
    // (146096 - 100 + 4 - 1) / 365 = 399, not 400.
    const std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    // 0 stands for March and 11 for February. Day 289 gives 1447 / 153 = 9, which is December, and
    // the line below then finds day 15.
    const std::int64_t month_index = (5 * day_of_year + 2) / 153;
    CivilDate date;
    date.day = static_cast<int>(day_of_year - (153 * month_index + 2) / 5 + 1);
    date.month = static_cast<int>(month_index < 10 ? month_index + 3 : month_index - 9);
    date.year = static_cast<int>(year_of_era + era * 400 + (date.month <= 2 ? 1 : 0));
    return format_date(date);
}

// For 2026-12-15 the day number is 20802, and 20805 % 7 is 1, so the Monday is 2026-12-14. Adding
// 7 and taking the remainder again keeps the distance within 0 to 6 for days before 1970, where %
// gives negative results.
std::string week_start(std::string_view date) {
    const std::int64_t days = days_since_epoch(date);
    // 1970-01-01 was a Thursday: Monday is 3 days before it.
    const std::int64_t since_monday = ((days + 3) % 7 + 7) % 7;
    return date_of_days(days - since_monday);
}

// Keeps "2026-12-" and appends "01", with no check of the text.
std::string month_start(std::string_view date) { return std::string(date.substr(0, 8)) + "01"; }

// A missing field or wrong type keeps the error of required_string; the date message is only for a
// string that is not a day.
Result<std::string> required_local_date(const Json& object, std::string_view key) {
    auto text = required_string(object, key);
    if (!text) return text;
    if (!is_local_date(*text)) return std::unexpected(not_a_date(object.at(key), key));
    return text;
}

Result<std::optional<std::string>> optional_local_date(const Json& object, std::string_view key) {
    auto text = optional_string(object, key);
    // Passes on both an error and an absent value, so only a present string is checked.
    if (!text || !*text) return text;
    if (!is_local_date(**text)) return std::unexpected(not_a_date(object.at(key), key));
    return text;
}

}  // namespace trolvin
