#include "core/transfer/spreadsheet_date.h"

#include <fmt/format.h>

#include "core/usage/local_dates.h"

namespace trolvin {

namespace {

// "TT.MM.JJJJ" as "JJJJ-MM-TT"; the text itself when it has another shape.
std::string iso_of_german(std::string_view text) {
    if (text.size() != 10 || text[2] != '.' || text[5] != '.') return std::string(text);
    return fmt::format("{}-{}-{}", text.substr(6, 4), text.substr(3, 2), text.substr(0, 2));
}

}  // namespace

Result<std::string> read_spreadsheet_date(std::string_view text) {
    std::string iso = iso_of_german(text);
    if (!is_local_date(iso)) return std::unexpected(fmt::format("„{}“ ist kein Datum", text));
    return iso;
}

}  // namespace trolvin
