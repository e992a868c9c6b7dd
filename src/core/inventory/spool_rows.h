#pragma once

#include <SQLiteCpp/Database.h>

#include <utility>

#include "core/inventory/spool_record.h"
#include "core/records/older_layout.h"
#include "core/records/row_walk.h"
#include "core/support/result.h"

namespace trolvin {

// Walks the rows of a select of every spool column (SelectRows of a spool
// table: SelectSpools, or one with another order), handing each record to
// `each`. The record is reused from row to row; an unreadable row ends the walk
// with its error.
template <typename Select, typename Each>
Result<void> for_each_spool_row(SQLite::Database& db, Each&& each) {
    auto query = raw_statement_for_layout(db, Select::sql.c_str(), Select::table.name,
                                          &OlderLayout<Select::table>::select_all);
    if (!query) return std::unexpected(query.error());
    return walk_rows<Select, Spool>(db, query->get(), std::forward<Each>(each));
}

// The spool statements on the layout at hand: as written at compile time, or
// on an older file for the columns it has (older_layout.h).
using OlderSpoolLayout = OlderLayout<kSpoolTable>;
using InsertSpoolWithId = InsertRow<kSpoolTable, AllColumns>;

inline SQLite::Statement update_spool_statement(SQLite::Database& db) {
    return statement_for_layout(db, UpdateSpool::sql.c_str(), kSpoolTable.name, &OlderSpoolLayout::update);
}
inline SQLite::Statement insert_spool_statement(SQLite::Database& db) {
    return statement_for_layout(db, InsertSpool::sql.c_str(), kSpoolTable.name,
                                &OlderSpoolLayout::insert<ValueColumns>);
}
// Imported records keep their ids, so this insert names the id column too.
inline SQLite::Statement insert_spool_with_id_statement(SQLite::Database& db) {
    return statement_for_layout(db, InsertSpoolWithId::sql.c_str(), kSpoolTable.name,
                                &OlderSpoolLayout::insert<AllColumns>);
}
// The one spool whose id is ?1, read with SelectSpools::read.
inline std::expected<RawStatement, std::string> spool_by_id_statement(SQLite::Database& db) {
    return raw_statement_for_layout(db, SelectSpools::sql_by_id.c_str(), kSpoolTable.name,
                                    &OlderSpoolLayout::select_by_id);
}

}  // namespace trolvin
