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
    // Only the lock is waited for otherwise: every later statement keeps the
    // connection's own timeout.
    const int lock_wait_ms = wait == LockWait::beside_long_writes ? kLongWriteWaitMs
                             : wait == LockWait::only_if_free     ? 0
                                                                  : kBusyTimeoutMs;
    if (lock_wait_ms != kBusyTimeoutMs) sqlite3_busy_timeout(db_.getHandle(), lock_wait_ms);
    try {
        db_.exec("BEGIN IMMEDIATE");
    } catch (...) {
        if (lock_wait_ms != kBusyTimeoutMs) sqlite3_busy_timeout(db_.getHandle(), kBusyTimeoutMs);
        throw;
    }
    if (lock_wait_ms != kBusyTimeoutMs) sqlite3_busy_timeout(db_.getHandle(), kBusyTimeoutMs);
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
