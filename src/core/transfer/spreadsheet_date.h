#pragma once

#include <string>
#include <string_view>

#include "core/support/result.h"

namespace trolvin {

// A date cell as spreadsheets keep it: ISO ("2025-03-07") or the German
// form ("07.03.2025"), which German spreadsheet programs show and save.
// Answers the ISO form, or the reason the text is no date.
Result<std::string> read_spreadsheet_date(std::string_view text);

}  // namespace trolvin
