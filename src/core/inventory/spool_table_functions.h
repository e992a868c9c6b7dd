#pragma once

#include <sqlite3.h>

#include <cstdint>

namespace trolvin {

// What the material table's window (spool_table_window.h) asks of SQL, on one
// connection; each follows the rules of the page's own table code:
// - collation UTF16_ORDER: texts by UTF-16 code units (utf16_order.h);
// - spool_matches(query, name_en, manufacturer, material, color_name_en,
//   color_name_de, color_code, location, id): 1 when the spool's search text
//   holds every word of the query (spool_filter_text.h);
// - page_blank(text): 1 for text that trim() leaves empty;
// - order_key(descending, value, manufacturer, name_en, id): the row's place
//   in the table's order as a BLOB (table_order_key.h);
// - aggregate ordered_sum(key, value): the values added one by one in the
//   order of their keys, a value that is no finite number counting 0, as the
//   page adds the numbers it reads (a non-finite one is null there);
// - aggregate earliest(key, value): the value of the row with the least key.
// Counts of the calls of spool_matches, when asked for: how many spools it
// tested and how many it kept.
struct FilterTally {
    std::int64_t tested = 0;
    std::int64_t kept = 0;
};

// `tally`, if any, must outlive the connection's statements that filter.
// Returns SQLite's result code.
int register_spool_table_functions(sqlite3* db, FilterTally* tally = nullptr);

}  // namespace trolvin
