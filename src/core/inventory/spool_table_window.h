#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/json_strict.h"
#include "core/support/app_context.h"
#include "core/support/result.h"

namespace trolvin {

// The material table of a long inventory, a window at a time: filtered, sorted
// and grouped in SQL by the page's own rules (ui/src/material/spoolTable.js,
// spoolFilter.js), so the page draws the rows in view without loading the list.
struct SpoolTableView {
    std::string sort_key;  // a column's sort key: name_en, manufacturer, type, ...
    bool descending = false;
    std::string filter;                 // the filter field's text
    bool grouped = false;               // one row per filament
    std::vector<std::string> expanded;  // the filament keys of the open groups
    std::uint64_t offset = 0;           // the window: rows [offset, offset + limit)
    std::uint64_t limit = 0;
};

struct SpoolTableSort {
    std::string key;
    bool descending = false;
};

// Argument decoder: `{key, direction}` under `key`, direction "asc" or "desc".
Result<SpoolTableSort> required_table_sort(const Json& object, std::string_view key);

// The answer of get_spool_rows as JSON text:
// {"spools": all spools, "shown": those the filter keeps, "total": rows of the
//  whole table, "open": [{key, row, members}] for every open group with several
//  members (its row and how many member rows follow it), "rows": [...]}.
// A row is {"kind": "spool", "member", "spool": as get_spools} or
// {"kind": "group", "expanded", "group": {key, manufacturer, material,
//  color_name_en, color_name_de, color_code, color, colors (its first
//  member's), totalWeightRemaining, totalWeightTotal (rounded_to_tenth_gram),
//  spoolCount, stockSpools,
//  stockRefills, placeCount (distinct non-blank locations), place (the one
//  location when there is exactly one, else null)}}.
Result<std::string> get_spool_rows_answer(const AppContext& app, const SpoolTableView& view);

}  // namespace trolvin
