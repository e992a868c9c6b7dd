#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/inventory/spool_record.h"

namespace trolvin::bench {

// The n-th synthetic spool as stored (varied makers, materials, colours, some
// gradients, prices and dates), without an id.
Spool synthetic_spool(int n);

// Binds synthetic_spool(n) to a statement of InsertSpool, the statement and
// the binder save_spool uses.
void bind_spool_row(sqlite3_stmt* insert, int n);

// Adds `count` spools to an initialised database in one transaction.
void seed_spools(const std::filesystem::path& db_file, int count);

// One raw insert on an open connection; answers the new row id.
std::int64_t insert_spool_row(sqlite3* db, int n);

// The arguments of save_spool for the n-th synthetic spool (a new record).
std::string save_spool_args(int n);

}  // namespace trolvin::bench
