#pragma once

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "core/storage/sqlite_helpers.h"

namespace trolvin {

// The name of the printer that recorded an event's print, for the journal's
// answers: null for a print entered by hand, one whose printer was deleted, and
// a file without printers. Read at answer time, so a renamed printer is shown by
// its name of now.
class JournalPrinters {
public:
    explicit JournalPrinters(SQLite::Database& db);
    std::optional<std::string> name_of_print(std::optional<std::uint64_t> print_id);

private:
    std::optional<RawStatement> by_print_;
    // The events of one print come together: each print is asked once.
    std::map<std::uint64_t, std::optional<std::string>> known_;
};

}  // namespace trolvin
