#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "core/exchange/csv_dialect.h"

namespace trolvin {

// Number cells as the dialect writes them: the shortest text that reads back
// as the same double ("1.75", "3", "1e+20"), with the dialect's decimal
// separator; no grouping. A number that is not finite has no text ("").
std::string csv_number_text(const CsvDialect& dialect, double value);
std::string csv_whole_text(std::int64_t value);

// Reads a number cell exactly as the dialect writes it: an optional "-",
// digits with the dialect's decimal separator, an optional exponent. The other
// separator is refused rather than guessed ("1.234" may mean 1234 in German).
// The error is the reason alone; the caller names line and column.
std::expected<double, std::string> parse_csv_number(const CsvDialect& dialect, std::string_view text);
std::expected<std::int64_t, std::string> parse_csv_whole(std::string_view text);

}  // namespace trolvin
