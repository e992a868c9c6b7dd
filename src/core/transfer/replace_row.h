#pragma once

#include <SQLiteCpp/Statement.h>

namespace trolvin {

// Stores an imported record in place of the stored row of its id, or adds it
// with its id: `update` and `insert` are the prepared UpdateRow and
// InsertRow<…, AllColumns> of its table.
template <typename Update, typename Insert, typename Record>
void replace_row(SQLite::Statement& update, SQLite::Statement& insert, const Record& record) {
    Update::bind(update, record);
    const bool updated = update.exec() > 0;
    update.reset();
    if (updated) return;
    Insert::bind(insert, record);
    insert.exec();
    insert.reset();
}

}  // namespace trolvin
