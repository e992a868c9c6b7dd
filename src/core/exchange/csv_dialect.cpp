/*
 * Finds a dialect by exact, case-sensitive comparison of its name and returns a copy of it.
 */
#include "core/exchange/csv_dialect.h"

namespace trolvin {

std::optional<CsvDialect> csv_dialect_named(std::string_view name) {
    for (const CsvDialect& dialect : {kCsvRfc4180, kCsvGerman}) {
        if (dialect.name == name) return dialect;
    }
    return std::nullopt;
}

}  // namespace trolvin
