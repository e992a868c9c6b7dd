#include "core/storage/write_transaction.h"

#include <sqlite3.h>

#include "core/storage/data_dir.h"

namespace trolvin {

WriteTransaction::WriteTransaction(SQLite::Database& db, LockWait wait)
    : db_(db), nested_(sqlite3_get_autocommit(db.getHandle()) == 0) {
    if (nested_) {
        db_.exec("SAVEPOINT write_step");
        return;
    }
    // Only the lock is waited for longer: every later statement keeps the
    // connection's own timeout.
    const bool longer = wait == LockWait::beside_long_writes;
    if (longer) sqlite3_busy_timeout(db_.getHandle(), kLongWriteWaitMs);
    try {
        db_.exec("BEGIN IMMEDIATE");
    } catch (...) {
        if (longer) sqlite3_busy_timeout(db_.getHandle(), kBusyTimeoutMs);
        throw;
    }
    if (longer) sqlite3_busy_timeout(db_.getHandle(), kBusyTimeoutMs);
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
