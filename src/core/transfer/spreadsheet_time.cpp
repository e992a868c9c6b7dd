/*
 * Turns UTC and local times into local date and time text for spreadsheets: the UTC form is
 * checked, counted into seconds since 1970 and formatted in local time, while the local form is
 * only reshaped as text.
 */
#include "core/transfer/spreadsheet_time.h"

#include <array>
#include <charconv>
#include <ctime>

#include "core/usage/local_dates.h"
#include "platform/local_time.h"

namespace trolvin {

namespace {

// from_chars stops early on "5:" and accepts the sign in "-5", so both the end and the lower bound
// are tested. The caller must make sure that two characters follow from `at`.
bool two_digits(std::string_view text, std::size_t at, int& value, int limit) {
    const char* begin = text.data() + at;
    const auto [end, error] = std::from_chars(begin, begin + 2, value);
    return error == std::errc() && end == begin + 2 && value >= 0 && value < limit;
}

}  // namespace

std::string spreadsheet_time_of_utc(std::string_view utc) {
    int hour = 0;
    int minute = 0;
    int second = 0;
    // The size is tested first because the later tests index up to position 19.
    const bool shaped = utc.size() == 20 && is_local_date(utc.substr(0, 10)) && utc[10] == 'T' && utc[13] == ':' &&
                        utc[16] == ':' && utc[19] == 'Z' && two_digits(utc, 11, hour, 24) &&
                        two_digits(utc, 14, minute, 60) && two_digits(utc, 17, second, 60);
    if (!shaped) return std::string(utc);
    // For 02:15:07 the part after midnight is 7200 + 900 + 7 = 8107 seconds.
    const std::time_t moment =
        static_cast<std::time_t>(days_since_epoch(utc.substr(0, 10)) * 86400 + hour * 3600 + minute * 60 + second);
    const std::tm local = platform::local_time(moment);
    std::array<char, 32> text{};
    std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S", &local);
    return text.data();
}

std::string spreadsheet_time_of_local(std::string_view local) {
    if (!is_local_date_time(local)) return std::string(local);
    std::string text(local);
    text[10] = ' ';
    return text + ":00";
}

}  // namespace trolvin
