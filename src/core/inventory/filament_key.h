#pragma once

#include "core/records/sql_text.h"

namespace trolvin {

// The key that names one filament over the columns of `spools`: maker,
// material, both colour names, colour code (empty when there is none) and
// colour, joined by "|". The page's grouped table builds the same key, so a
// minimum set on a group row names exactly that group's spools.
constexpr void write_filament_key(SqlBuilder& sql) {
    sql << "manufacturer || '|' || material || '|' || color_name_en || '|' || color_name_de || '|' || "
           "coalesce(color_code, '') || '|' || color";
}

}  // namespace trolvin
