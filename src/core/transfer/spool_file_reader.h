#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/transfer/document_lists.h"
#include "core/transfer/import_refusal.h"
#include "core/transfer/spool_exchange_format.h"
#include "core/json/json_strict.h"
#include "core/support/result.h"

namespace trolvin {

// JSON files are read whole; a larger one should come as CSV, which is streamed.
inline constexpr std::size_t kMaxJsonImportBytes = 64 * 1024 * 1024;

// The spools of an exchange file: CSV in either dialect, the JSON document
// (with its further lists, document_lists.h), or the bare JSON array of the
// older spools.json. Opening checks what can be
// checked at once (the file, its format, the CSV header, the JSON document's
// format and version); read() then walks the records, and can walk them again.
class SpoolFile {
public:
    // Without a format name the content decides: JSON when it starts with "{"
    // or "[", CSV otherwise, its dialect detected.
    static Result<SpoolFile> open(const std::filesystem::path& file, std::optional<std::string_view> format);

    std::string_view format_name() const { return format_name_; }
    // Columns (CSV) or keys (JSON) no field claims, named once each: they are ignored.
    const std::vector<std::string>& unknown_columns() const { return unknown_columns_; }
    // The JSON document's lists besides the spools; empty for any other file.
    const DocumentLists& lists() const { return lists_; }

    using RecordVisitor = std::function<void(std::size_t line, Spool& spool)>;
    using RefusalVisitor = std::function<void(ImportRefusal refusal)>;
    // Hands every readable record to `record` and every fault to `refused`, in
    // file order. An error is a fault that ends the reading (the file can no
    // longer be read); records handed over before it were read.
    Result<void> read(const RecordVisitor& record, const RefusalVisitor& refused) const;

private:
    SpoolFile() = default;
    Result<void> read_csv(const RecordVisitor& record, const RefusalVisitor& refused) const;
    Result<void> read_json(const RecordVisitor& record, const RefusalVisitor& refused) const;

    std::filesystem::path file_;
    std::string format_name_;
    std::optional<CsvDialect> csv_dialect_;  // none for JSON
    std::vector<std::string> unknown_columns_;
    // A JSON file's records, decoded once at opening (the parsed tree costs
    // more memory than the records): each readable record or its faults.
    struct JsonEntry {
        std::size_t number = 0;
        std::optional<Spool> spool;
        std::vector<ImportRefusal> refusals;
    };
    std::vector<JsonEntry> json_entries_;
    DocumentLists lists_;
    static JsonEntry decode_json_record(std::size_t number, const Json& element);
};

}  // namespace trolvin
