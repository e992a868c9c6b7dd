#pragma once

#include <cstdint>
#include <filesystem>

#include "core/support/result.h"

namespace trolvin {

// The database file's change counter: SQLite raises it with every commit that
// changes the file (in its rollback-journal mode, the one this program uses),
// whichever process commits. A reader that saw the same number has seen the
// same data. A file that does not exist yet counts 0.
Result<std::uint32_t> read_change_counter(const std::filesystem::path& database);

}  // namespace trolvin
