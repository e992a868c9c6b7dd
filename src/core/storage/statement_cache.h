#pragma once

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <map>
#include <memory>

namespace trolvin {

// Statements of one connection, each prepared at its first use and reset for
// every later one: a loop that runs the same few statements for many records
// prepares each once. The texts are the callers' constants, so they are told
// apart by address.
class StatementCache {
public:
    explicit StatementCache(SQLite::Database& db) : db_(db) {}

    SQLite::Database& db() { return db_; }

    // The statement for `sql`, reset and with no values bound.
    SQLite::Statement& get(const char* sql) {
        std::unique_ptr<SQLite::Statement>& statement = statements_[sql];
        if (!statement) {
            statement = std::make_unique<SQLite::Statement>(db_, sql);
        } else {
            statement->tryReset();
            statement->clearBindings();
        }
        return *statement;
    }

private:
    SQLite::Database& db_;
    std::map<const char*, std::unique_ptr<SQLite::Statement>> statements_;
};

}  // namespace trolvin
