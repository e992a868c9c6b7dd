#pragma once

#include <SQLiteCpp/Database.h>

namespace trolvin {

// A write transaction that starts IMMEDIATE: it takes the write lock at once,
// waiting up to the busy timeout for it. A deferred transaction that reads
// first gets no such wait when it then writes: SQLite answers "database is
// locked" at once if another connection got the lock in between.
//
// Opened while a transaction is already running on the connection, it is a
// savepoint inside that one, so a step stays all or nothing on its own and as
// part of a larger whole.
// How long a transaction waits for the write lock that another connection holds.
enum class LockWait {
    // The connection's busy timeout (kBusyTimeoutMs): the first release's commands.
    busy_timeout,
    // Long enough for a long write beside it (an import of a million rows) to
    // finish: the writers of imports, prints, weights and stock wait for it
    // instead of failing with "database is locked".
    beside_long_writes,
    // Not at all: a write the start-up makes only to be faster next time is
    // left out while another connection writes.
    only_if_free,
};

// The wait of LockWait::beside_long_writes.
inline constexpr int kLongWriteWaitMs = 30000;

class WriteTransaction {
public:
    // Throws SQLite::Exception when the transaction cannot begin.
    explicit WriteTransaction(SQLite::Database& db, LockWait wait = LockWait::busy_timeout);
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    // Rolls back what was not committed.
    ~WriteTransaction();

    // Throws SQLite::Exception when the commit fails; the destructor then rolls back.
    void commit();

private:
    SQLite::Database& db_;
    bool nested_;
    bool committed_ = false;
};

}  // namespace trolvin
