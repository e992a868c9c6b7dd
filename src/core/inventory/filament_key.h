#pragma once

#include <string_view>

#include "core/records/sql_text.h"

namespace trolvin {

// The key that names one filament over the columns of `spools`: maker,
// material, both colour names, colour code (empty when there is none) and
// colour, joined by "|". The page's grouped table builds the same key, so a
// minimum set on a group row names exactly that group's spools. `table` is
// the qualifier of the columns ("s."), empty for none.
constexpr void write_filament_key(SqlBuilder& sql, std::string_view table = "") {
    sql << table << "manufacturer || '|' || " << table << "material || '|' || " << table << "color_name_en || '|' || "
        << table << "color_name_de || '|' || coalesce(" << table << "color_code, '') || '|' || " << table << "color";
}

}  // namespace trolvin
