#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trolvin {

// One spool's place in the material table's order as bytes: two keys compare
// with memcmp (SQLite's order of BLOBs) as the rows compare in the list
// (spool_table_window.cpp's ORDER BY): the sorted value first — a text by
// UTF-16 code units, a number numerically after every value that is no finite
// number, all of it turned round when descending — then the maker and the
// label by their bytes and the id, as get_spools lists them. The grouped table
// takes each filament's least key as its place, without numbering every row.
struct SortedValue {
    std::optional<std::string_view> text;  // a text column
    std::optional<double> number;           // else a number, not finite for none
};

std::string table_order_key(const SortedValue& value, bool descending, std::string_view manufacturer,
                            std::string_view name_en, std::int64_t id);

}  // namespace trolvin
