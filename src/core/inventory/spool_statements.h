/*
 * Holds the SQL text for listing, counting, inserting, changing and deleting rows of `spools`.
 * Values are bound by number, so a caller's bind order must follow the placeholders.
 */
#pragma once

// The statements of the spool commands, shared with the benchmarks, whose
// floors run exactly the same SQL.
namespace trolvin {

// Readers that take columns by position depend on this order. Spools with equal maker and name
// come in no fixed order.
inline constexpr char kSelectSpoolsSql[] = R"(SELECT id, manufacturer, name_en, name_de, material, color,
    color_name_en, color_name_de, color_code, colors, diameter, weight_total, weight_empty,
    weight_remaining, location, in_stock_spools, in_stock_refills, price, purchase_date
    FROM spools ORDER BY manufacturer, name_en)";

inline constexpr char kCountMaterialSql[] = "SELECT count(*) FROM spools WHERE material = ?1";
inline constexpr char kCountSpoolsSql[] = "SELECT count(*) FROM spools";

// ?1 to ?18 stand for the same columns as in the insert; the id comes last, as ?19.
inline constexpr char kUpdateSpoolSql[] = R"(UPDATE spools SET manufacturer=?1, name_en=?2, name_de=?3,
    material=?4, color=?5, color_name_en=?6, color_name_de=?7, color_code=?8, colors=?9,
    diameter=?10, weight_total=?11, weight_empty=?12, weight_remaining=?13, location=?14,
    in_stock_spools=?15, in_stock_refills=?16, price=?17, purchase_date=?18,
    updated_at=CURRENT_TIMESTAMP WHERE id=?19)";

// `id` and `updated_at` are not listed, so the table itself fills them.
inline constexpr char kInsertSpoolSql[] = R"(INSERT INTO spools (manufacturer, name_en, name_de, material,
    color, color_name_en, color_name_de, color_code, colors, diameter, weight_total, weight_empty,
    weight_remaining, location, in_stock_spools, in_stock_refills, price, purchase_date)
    VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18))";

inline constexpr char kDeleteSpoolSql[] = "DELETE FROM spools WHERE id = ?1";

}  // namespace trolvin
