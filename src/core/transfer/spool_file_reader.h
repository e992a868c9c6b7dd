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

// A JSON file's spools are streamed, but the rest of the document (journal,
// prints, projects) is held as a tree: this bounds the text of that rest.
inline constexpr std::size_t kMaxJsonListsBytes = 64 * 1024 * 1024;

// The spools of an exchange file: CSV in either dialect, the JSON document
// (with its further lists, document_lists.h), or the bare JSON array of the
// older spools.json. Opening checks what can be
// checked at once (the file, its format, the CSV header, the JSON document's
// format and version); read() then walks the records, and can walk them again.
// A JSON file is checked by its first reading, as it is streamed: its
// unknown keys and lists are known after a read().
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
    Result<void> read(const RecordVisitor& record, const RefusalVisitor& refused);

private:
    SpoolFile() = default;
    Result<void> read_csv(const RecordVisitor& record, const RefusalVisitor& refused) const;
    Result<void> read_json(const RecordVisitor& record, const RefusalVisitor& refused);

    std::filesystem::path file_;
    std::string format_name_;
    std::optional<CsvDialect> csv_dialect_;  // none for JSON
    std::vector<std::string> unknown_columns_;
    DocumentLists lists_;
};

}  // namespace trolvin
