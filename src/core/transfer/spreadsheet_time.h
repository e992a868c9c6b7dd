#pragma once

#include <string>
#include <string_view>

namespace trolvin {

// Moments as spreadsheets read them as a date and time: local
// "2027-01-02 03:15:07". A text of another shape is answered as it is.

// From the journal's UTC form, "2027-01-02T02:15:07Z".
std::string spreadsheet_time_of_utc(std::string_view utc);
// From the page's local form, "2027-01-02T03:15".
std::string spreadsheet_time_of_local(std::string_view local);

}  // namespace trolvin
