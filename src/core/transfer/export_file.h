#pragma once

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "core/json/json_text_writer.h"
#include "core/support/app_context.h"
#include "core/support/result.h"
#include "core/transfer/spool_exchange_format.h"

namespace trolvin {

// Fills the stream from the database in the format and answers the number of records written.
using ExportWriter =
    std::function<Result<std::uint64_t>(SQLite::Database& db, std::ostream& out, const ExchangeFormat& format)>;

// Writes an export file in the format named ("csv", "csv-de", "json"). `write`
// reads one moment of the database, even while others write. The file appears whole or not at all: it is written beside
// the target under another name, synced, then renamed over it; something other
// than a regular file in the target's place is left alone. The new file keeps
// the permissions of the one it replaces, and what earlier exports to the same
// target left when they were cut off is removed.
Result<std::uint64_t> write_export_file(const AppContext& app, const std::filesystem::path& file,
                                        std::string_view format_name, const ExportWriter& write);

// A JSON export is one object: {"format": …, "version": …, "<list>": [...], …}.
// This opens it up to the list's first element.
void begin_json_document(JsonTextWriter& writer, std::string_view format, int version, std::string_view list);
// Closes the object and writes the text with a final line end.
void finish_json_document(JsonTextWriter& writer, std::ostream& out);

// "Export fehlgeschlagen: …"
std::string export_failed(std::string_view reason);

}  // namespace trolvin
