#pragma once

#include <optional>
#include <string_view>

namespace trolvin {

// The two spreadsheet dialects the exchange files come in. Both end lines with
// CRLF and are UTF-8; only the German one starts with a byte-order mark, which
// is how the spreadsheet programs there recognise UTF-8.
struct CsvDialect {
    std::string_view name;  // the format name commands take
    char separator;
    char decimal_separator;
    bool byte_order_mark;
    // Texts that look like numbers are written with the formula guard's
    // apostrophe, so that the spreadsheet keeps them as texts.
    bool guards_number_like_texts;

    friend bool operator==(const CsvDialect&, const CsvDialect&) = default;
};

inline constexpr CsvDialect kCsvRfc4180{"csv", ',', '.', false, false};
inline constexpr CsvDialect kCsvGerman{"csv-de", ';', ',', true, true};

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The dialect of a format name ("csv", "csv-de"); none for any other name.
std::optional<CsvDialect> csv_dialect_named(std::string_view name);

}  // namespace trolvin
