#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/json_fields.h"
#include "core/json/json_strict.h"
#include "core/records/record_fields.h"
#include "core/support/app_context.h"
#include "core/support/result.h"

namespace trolvin {

// The material table of a long inventory, a window at a time: filtered, sorted
// and grouped in SQL by the page's own rules (ui/src/material/spoolTable.js,
// spoolFilter.js), so the page draws the rows in view without loading the list.
struct SpoolTableSort {
    std::string key;  // one of kSpoolSortKeys (spool_record.h)
    bool descending = false;
};

// What the grouped table gathers spools by: their filament (the key of
// set_min_stock), or their place (blank places together, key "").
enum class SpoolGrouping { filament, place };

struct SpoolTableView {
    SpoolTableSort sort;
    std::string filter;                 // the filter field's text
    std::string place;                  // only spools kept exactly here; empty: every place
    bool grouped = false;               // one row per group
    SpoolGrouping group_by = SpoolGrouping::filament;
    std::vector<std::string> expanded;  // the keys of the open groups
    std::uint64_t offset = 0;           // the window: rows [offset, offset + limit)
    std::uint64_t limit = 0;
};

// Argument decoder: `{key, direction}` under `key`, direction "asc" or "desc".
Result<SpoolTableSort> required_table_sort(const Json& object, std::string_view key);
// Argument decoder: "filament" or "place"; absent is "filament".
Result<SpoolGrouping> grouping_or_filament(const Json& object, std::string_view key);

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
//  location when there is exactly one, else null)}}; grouped by place, the
//  "group" is {key (the place, "" for the blank ones), place (null for
//  those), totalWeightRemaining, totalWeightTotal, spoolCount, stockSpools,
//  stockRefills}.
// The arguments of get_spool_rows, one field per key.
inline constexpr auto kSpoolTableViewFields = record_fields<SpoolTableView>(
    "get_spool_rows arguments",
    field(&SpoolTableView::sort, "sort", required_table_sort),
    field(&SpoolTableView::filter, "filter", string_or_empty),
    field(&SpoolTableView::grouped, "grouped", bool_or_false),
    field(&SpoolTableView::expanded, "expanded", string_array_or_empty),
    field(&SpoolTableView::offset, "offset", required_u64),
    field(&SpoolTableView::limit, "limit", required_u64),
    field(&SpoolTableView::place, "place", string_or_empty),
    field(&SpoolTableView::group_by, "group_by", grouping_or_filament));

Result<std::string> get_spool_rows_answer(const AppContext& app, const SpoolTableView& view);

}  // namespace trolvin
