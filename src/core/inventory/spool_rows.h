#pragma once

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <exception>
#include <string>

#include "core/inventory/spool_record.h"
#include "core/storage/sqlite_helpers.h"
#include "core/support/result.h"

namespace trolvin {

// Walks the rows of a select of every spool column (SelectRows of a spool
// table: SelectSpools, or one with another order), handing each record to
// `each`. The record is reused from row to row; an unreadable row ends the walk
// with its error.
template <typename Select, typename Each>
Result<void> for_each_spool_row(SQLite::Database& db, Each&& each) {
    try {
        auto query = prepare_raw(db, Select::sql.c_str());
        if (!query) return std::unexpected(query.error());
        Spool spool;
        int step = SQLITE_OK;
        while ((step = sqlite3_step(query->get())) == SQLITE_ROW) {
            if (auto read = Select::read(query->get(), spool); !read) return std::unexpected(read.error());
            each(spool);
        }
        if (step != SQLITE_DONE) return std::unexpected(std::string(sqlite3_errmsg(db.getHandle())));
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
    return {};
}

}  // namespace trolvin
