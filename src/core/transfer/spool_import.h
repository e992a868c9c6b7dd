#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/transfer/spool_file_reader.h"
#include "core/json/json_strict.h"
#include "core/support/app_context.h"
#include "core/support/result.h"

namespace trolvin {

// The answer lists this many refusals at most; `refused_total` counts them all.
inline constexpr std::size_t kRefusalsListed = 1000;

struct ImportPreview {
    std::uint64_t new_spools = 0;      // no id, or an id not stored
    std::uint64_t updated_spools = 0;  // an id that is stored
    std::vector<ImportRefusal> refused;
    std::uint64_t refused_total = 0;
    std::vector<std::string> unknown_columns;
    std::string format;  // the format read: "csv", "csv-de" or "json"
    ListPlans lists;     // the JSON document's further lists, those it has
    std::uint64_t not_in_file = 0;  // stored spools the file does not name: they stay as they are
};

// Reads an exchange file (spool_exchange_format.h) and tells what importing it
// would do. Without `dry_run` it then imports it: all records in one write
// transaction, taken only once the whole file is read and checked, or, when
// any record is refused, nothing at all (an error). Every change of a spool is
// journalled as a save would journal it, unless the file's own journal holds
// that spool's events.
// Records keep their ids: an id that is stored updates that spool, any other
// id is inserted as it is; a record without id gets one after every id of the
// inventory and of the file. The document's projects, prints and journal
// events are stored in the same transaction (document_lists.h).
Result<ImportPreview> import_spools(const AppContext& app, const std::filesystem::path& file,
                                    std::optional<std::string_view> format, bool dry_run);

OrderedJson to_answer(const ImportPreview& preview);

}  // namespace trolvin
