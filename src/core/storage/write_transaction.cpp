#include "core/storage/write_transaction.h"

#include <sqlite3.h>

namespace trolvin {

WriteTransaction::WriteTransaction(SQLite::Database& db)
    : db_(db), nested_(sqlite3_get_autocommit(db.getHandle()) == 0) {
    db_.exec(nested_ ? "SAVEPOINT write_step" : "BEGIN IMMEDIATE");
}

WriteTransaction::~WriteTransaction() {
    if (committed_) return;
    try {
        if (nested_) {
            db_.exec("ROLLBACK TO write_step");
            db_.exec("RELEASE write_step");
        } else if (sqlite3_get_autocommit(db_.getHandle()) == 0) {
            db_.exec("ROLLBACK");
        }
    } catch (const std::exception&) {
        // Some errors (a full disk, an I/O error) make SQLite roll back on its own.
    }
}

void WriteTransaction::commit() {
    db_.exec(nested_ ? "RELEASE write_step" : "COMMIT");
    committed_ = true;
}

}  // namespace trolvin
