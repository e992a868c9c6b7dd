#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "core/support/app_context.h"
#include "core/support/result.h"

namespace trolvin {

// The prints and the journal for spreadsheets, in the formats of the spool
// export ("csv", "csv-de", "json"; spool_exchange_format.h), written whole or
// not at all (export_file.h). Each answers the number of rows written.

// One row per usage of a print, oldest print first (by printed_at, then id),
// with the columns print_id, printed_at, name, status, duration_s, project_id,
// project_name, spool_id, spool_label (empty once the spool is deleted),
// material, grams, cost (empty when its price is unknown), notes. The JSON
// form is {"format": "trolvin-prints", "version": 1, "usages": [...]}.
Result<std::uint64_t> export_prints(const AppContext& app, const std::filesystem::path& file, std::string_view format);

// One row per journal event, oldest first, with the keys of get_journal's
// answer as columns (`details` as compact JSON). The JSON form is
// {"format": "trolvin-journal", "version": 1, "journal": [...]}.
Result<std::uint64_t> export_journal(const AppContext& app, const std::filesystem::path& file, std::string_view format);

}  // namespace trolvin
