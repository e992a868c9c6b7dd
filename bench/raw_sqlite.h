#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "bench_app_context.h"

namespace trolvin::bench {

// A connection through the C API alone, as the floors use; ends the run if the
// file cannot be opened.
sqlite3* open_raw(const BenchAppContext& app);

// Steps a statement to its end reading every column in its stored kind (texts
// are touched, so the reads cannot be skipped) and folds what it read into
// `checksum`. Answers the row count, or -1 if the statement does not prepare.
int read_all(sqlite3* db, const char* sql, const std::string* parameter, std::uint64_t& checksum);

}  // namespace trolvin::bench
