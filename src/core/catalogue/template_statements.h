#pragma once

#include <string>

#include "core/catalogue/template_list_item.h"

// The statements that list and search templates, shared with the benchmarks,
// whose floors run exactly the same SQL.
namespace trolvin {

inline const std::string kListTemplatesSql = std::string("SELECT ") + kTemplateRowColumns +
                                             " FROM filament_variants v JOIN filament_products p ON p.id = v.product_id "
                                             "WHERE COALESCE(v.deprecated, 0) = 0 "
                                             "ORDER BY p.manufacturer, p.product_name, v.color_name_en";

// The seven text columns a LIKE search looks at.
#define TROLVIN_LIKE_COLUMNS                                                                              \
    "( p.manufacturer LIKE ?1 OR p.product_name LIKE ?1 OR p.material LIKE ?1 OR v.variant_label LIKE ?1 " \
    "OR v.color_name_en LIKE ?1 OR v.color_name_de LIKE ?1 OR v.product_code LIKE ?1 )"

inline const std::string kSearchCustomSql =
    std::string("SELECT ") + kTemplateRowColumns +
    " FROM filament_variants v JOIN filament_products p ON v.product_id = p.id "
    "WHERE v.deprecated = 0 AND (p.is_system = 0 OR v.is_customized = 1) AND " TROLVIN_LIKE_COLUMNS
    " ORDER BY p.manufacturer, p.product_name, v.color_name_en";
// The index is named by its hidden column (s.filament_search): SQLite 3.40
// does not take the bare alias "s" as the left side of MATCH.
inline const std::string kSearchSystemIndexedSql =
    std::string("SELECT ") + kTemplateRowColumns +
    " FROM filament_search s JOIN filament_variants v ON s.variant_id = v.id "
    "JOIN filament_products p ON s.product_id = p.id WHERE s.filament_search MATCH ? AND v.deprecated = 0 "
    "ORDER BY p.manufacturer, p.product_name, v.color_name_en";
inline const std::string kSearchSystemLikeSql =
    std::string("SELECT ") + kTemplateRowColumns +
    " FROM filament_variants v JOIN filament_products p ON v.product_id = p.id "
    "WHERE v.deprecated = 0 AND p.is_system = 1 AND v.is_customized = 0 AND " TROLVIN_LIKE_COLUMNS
    " ORDER BY p.manufacturer, p.product_name, v.color_name_en";

#undef TROLVIN_LIKE_COLUMNS

}  // namespace trolvin
