#pragma once

#include <SQLiteCpp/Database.h>

#include <utility>

#include "core/inventory/spool_record.h"
#include "core/records/row_walk.h"
#include "core/support/result.h"

namespace trolvin {

// Walks the rows of a select of every spool column (SelectRows of a spool
// table: SelectSpools, or one with another order), handing each record to
// `each`. The record is reused from row to row; an unreadable row ends the walk
// with its error.
template <typename Select, typename Each>
Result<void> for_each_spool_row(SQLite::Database& db, Each&& each) {
    return for_each_row<Select, Spool>(db, std::forward<Each>(each));
}

}  // namespace trolvin
