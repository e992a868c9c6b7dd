/*
 * Converts between numbers and cell texts, with the dialect's decimal separator swapped for the
 * point that fmt and from_chars use. The parsers accept a cell only if from_chars consumes it to
 * its last character, and they answer with a German reason otherwise.
 */
#include "core/exchange/csv_numbers.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace trolvin {

namespace {

bool is_number_character(char c, char decimal_separator) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == 'e' || c == 'E' || c == decimal_separator;
}

std::string not_a_number(const CsvDialect& dialect, std::string_view text) {
    const std::string_view separator_name = dialect.decimal_separator == ',' ? "das Komma" : "der Punkt";
    return fmt::format("„{}“ ist keine Zahl (Dezimaltrennzeichen ist {})", text, separator_name);
}

}  // namespace

std::string csv_number_text(const CsvDialect& dialect, double value) {
    if (!std::isfinite(value)) return {};
    std::string text = fmt::format("{}", value);
    std::replace(text.begin(), text.end(), '.', dialect.decimal_separator);
    return text;
}

std::string csv_whole_text(std::int64_t value) { return fmt::format("{}", value); }

std::expected<double, std::string> parse_csv_number(const CsvDialect& dialect, std::string_view text) {
    // from_chars alone would take "inf", "nan" and the other separator.
    const bool plain = !text.empty() && text.front() != '+' &&
                       std::all_of(text.begin(), text.end(),
                                   [&](char c) { return is_number_character(c, dialect.decimal_separator); });
    // The character check runs before the swap below: in csv-de "1.5" fails here, while "1,5" goes
    // on as "1.5". Once swapped, the two could not be told apart.
    if (!plain) return std::unexpected(not_a_number(dialect, text));
    std::string with_point(text);
    std::replace(with_point.begin(), with_point.end(), dialect.decimal_separator, '.');
    double value = 0;
    const char* end = with_point.data() + with_point.size();
    const auto [stop, error] = std::from_chars(with_point.data(), end, value);
    if (error == std::errc::result_out_of_range) return std::unexpected(fmt::format("„{}“ liegt außerhalb des Zahlenbereichs", text));
    // The permitted characters can still stand in a wrong order: for "1-2" from_chars reads 1 and
    // stops at the "-", so stop is not the end.
    if (error != std::errc() || stop != end) return std::unexpected(not_a_number(dialect, text));
    return value;
}

std::expected<std::int64_t, std::string> parse_csv_whole(std::string_view text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // 9223372036854775808 is one above the signed 64-bit maximum and gets the range message; "12a"
    // stops early and is refused below as no whole number.
    if (error == std::errc::result_out_of_range) return std::unexpected(fmt::format("„{}“ liegt außerhalb des Zahlenbereichs", text));
    if (text.empty() || error != std::errc() || stop != end) {
        return std::unexpected(fmt::format("„{}“ ist keine ganze Zahl", text));
    }
    return value;
}

}  // namespace trolvin
