#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace trolvin::bench {

// Stored the way save_spool stores a record: same columns, same value kinds.
inline constexpr char kInsertSpoolRowSql[] = R"(INSERT INTO spools (manufacturer, name_en, name_de, material,
    color, color_name_en, color_name_de, color_code, colors, diameter, weight_total, weight_empty,
    weight_remaining, location, in_stock_spools, in_stock_refills, price, purchase_date)
    VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18))";

// Binds the n-th synthetic spool (varied makers, materials, colours, some
// gradients, prices and dates) to a statement of kInsertSpoolRowSql.
void bind_spool_row(sqlite3_stmt* insert, int n);

// Adds `count` spools to an initialised database in one transaction.
void seed_spools(const std::filesystem::path& db_file, int count);

// One raw insert on an open connection; answers the new row id.
std::int64_t insert_spool_row(sqlite3* db, int n);

// The arguments of save_spool for the n-th synthetic spool (a new record).
std::string save_spool_args(int n);

}  // namespace trolvin::bench
