#pragma once

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <exception>
#include <string>
#include <utility>

#include "core/storage/sqlite_helpers.h"
#include "core/support/result.h"

namespace trolvin {

// Walks the rows of a prepared select of every column of a record's table
// (SelectRows, SelectRowsWhere, with its parameters bound), handing each
// record to `each`. The record is reused from row to row; an unreadable row
// ends the walk with its error.
template <typename Select, typename Record, typename Each>
Result<void> walk_rows(SQLite::Database& db, sqlite3_stmt* query, Each&& each) {
    try {
        Record record;
        int step = SQLITE_OK;
        while ((step = sqlite3_step(query)) == SQLITE_ROW) {
            if (auto read = Select::read(query, record); !read) return std::unexpected(read.error());
            each(record);
        }
        if (step != SQLITE_DONE) return std::unexpected(std::string(sqlite3_errmsg(db.getHandle())));
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
    return {};
}

// The same for a select without parameters, prepared here.
template <typename Select, typename Record, typename Each>
Result<void> for_each_row(SQLite::Database& db, Each&& each) {
    auto query = prepare_raw(db, Select::sql.c_str());
    if (!query) return std::unexpected(query.error());
    return walk_rows<Select, Record>(db, query->get(), std::forward<Each>(each));
}

}  // namespace trolvin
