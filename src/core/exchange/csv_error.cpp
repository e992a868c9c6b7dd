/*
 * Words a fault with the most exact position it has: column name first, then column number, then
 * the line alone.
 */
#include "core/exchange/csv_error.h"

#include <fmt/format.h>

namespace trolvin {

std::string CsvError::message() const {
    if (line == 0) return reason;
    if (!column.empty()) return fmt::format("Zeile {}, Spalte „{}“: {}", line, column, reason);
    if (column_number != 0) return fmt::format("Zeile {}, Spalte {}: {}", line, column_number, reason);
    return fmt::format("Zeile {}: {}", line, reason);
}

}  // namespace trolvin
