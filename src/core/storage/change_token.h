#pragma once

#include <filesystem>
#include <string>

struct sqlite3;

#include "core/support/result.h"

namespace trolvin {

// A text that changes with every commit that changes the database file,
// whichever process commits: the header's change counter (raised by SQLite in
// its rollback-journal mode, the one this program uses) with the file's
// modification time. The time covers a file whose first page was copied in
// from elsewhere, as a restored backup is, whose counter may repeat an old
// value. A reader that saw the same token has seen the same data. A file that
// does not exist yet gives "0".
Result<std::string> read_change_token(const std::filesystem::path& database);

// The same token of the file `db` has open as "main", read through SQLite's
// own handle: for a reader inside its transaction, whose lock keeps writers
// out, so the token belongs to the rows it reads. (Opening the file again
// and closing it would drop the process's locks on it.)
Result<std::string> read_change_token(sqlite3* db, const std::filesystem::path& database);

}  // namespace trolvin
