#pragma once

#include <optional>
#include <string_view>

#include "core/exchange/csv_dialect.h"
#include "core/exchange/record_csv.h"
#include "core/inventory/spool_record.h"
#include "core/support/result.h"

namespace trolvin {

// The files the inventory is exported to and imported from. JSON is one
// object: {"format": "trolvin-spools", "version": 1, "spools": [...]}, the
// records in the answer shape. Further lists (prints, the journal) join it as
// arrays of their own under new keys; a reader of version 1 names them as
// unknown and passes over them, so they do not change the version.
inline constexpr std::string_view kSpoolDocumentFormat = "trolvin-spools";
inline constexpr int kSpoolDocumentVersion = 1;
inline constexpr std::string_view kSpoolDocumentList = "spools";

// One of "csv", "csv-de", "json": a CSV dialect, or JSON when none.
struct ExchangeFormat {
    std::optional<CsvDialect> csv;

    std::string_view name() const { return csv ? csv->name : std::string_view("json"); }
};

Result<ExchangeFormat> exchange_format_named(std::string_view name);

// The CSV columns: the spool's JSON keys in field order.
inline constexpr auto kSpoolCsvColumns = csv_columns<kSpoolFields>();

}  // namespace trolvin
