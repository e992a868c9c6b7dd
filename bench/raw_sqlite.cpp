/*
 * Lets the floors reach a benchmark's database through the SQLite C API alone. open_raw hands out
 * a connection that the caller must close, and read_all runs one query on it, finalizing its
 * statement before it returns.
 */
#include "raw_sqlite.h"

#include <cstdio>
#include <cstdlib>

namespace trolvin::bench {

sqlite3* open_raw(const BenchAppContext& app) {
    sqlite3* db = nullptr;
    // Without the create flag a missing file is an error here, not a new empty database.
    if (sqlite3_open_v2(app.db_path().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "open failed: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    // Waits up to five seconds for another connection's lock instead of failing at once.
    sqlite3_busy_timeout(db, 5000);
    return db;
}

int read_all(sqlite3* db, const char* sql, const std::string* parameter, std::uint64_t& checksum) {
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &query, nullptr) != SQLITE_OK) return -1;
    if (parameter != nullptr) {
        sqlite3_bind_text(query, 1, parameter->data(), static_cast<int>(parameter->size()), SQLITE_TRANSIENT);
    }
    int rows = 0;
    while (sqlite3_step(query) == SQLITE_ROW) {
        ++rows;
        const int columns = sqlite3_column_count(query);
        for (int column = 0; column < columns; ++column) {
            switch (sqlite3_column_type(query, column)) {
                case SQLITE_INTEGER: checksum += static_cast<std::uint64_t>(sqlite3_column_int64(query, column)); break;
                case SQLITE_FLOAT: checksum += static_cast<std::uint64_t>(sqlite3_column_double(query, column)); break;
                case SQLITE_TEXT: {
                    const unsigned char* text = sqlite3_column_text(query, column);
                    const int size = sqlite3_column_bytes(query, column);
                    // Adds the length and the last byte, so "PLA" contributes 3 + 65 = 68; the
                    // size test keeps an empty text from being indexed at -1.
                    checksum += static_cast<std::uint64_t>(size) + (size > 0 ? text[size - 1] : 0);
                    break;
                }
                default: break;
            }
        }
    }
    sqlite3_finalize(query);
    return rows;
}

}  // namespace trolvin::bench
