#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "core/support/app_context.h"
#include "core/support/result.h"

namespace trolvin {

// Writes every spool, in id order, to `file` in the format named ("csv",
// "csv-de", "json"; spool_exchange_format.h); the JSON document carries the
// projects, prints and journal too. The file appears whole or not at all
// (export_file.h). Answers the number of spools written.
Result<std::uint64_t> export_spools(const AppContext& app, const std::filesystem::path& file,
                                    std::string_view format);

}  // namespace trolvin
