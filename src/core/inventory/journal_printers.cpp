/*
 * Finds the printer behind a print id through one statement prepared in the constructor and run
 * again for each id not yet looked up.
 */
#include "core/inventory/journal_printers.h"

#include "core/records/record_table.h"

namespace trolvin {

namespace {

constexpr char kPrinterOfPrint[] =
    "SELECT printers.name FROM prints JOIN printers ON printers.id = prints.printer_id WHERE prints.id = ?1";

}  // namespace

JournalPrinters::JournalPrinters(SQLite::Database& db) {
    // A file without printers (an older layout) names none.
    if (auto prepared = prepare_raw(db, kPrinterOfPrint)) by_print_ = std::move(*prepared);
}

std::optional<std::string> JournalPrinters::name_of_print(std::optional<std::uint64_t> print_id) {
    if (!print_id || !by_print_) return std::nullopt;
    if (const auto it = known_.find(*print_id); it != known_.end()) return it->second;
    sqlite3_stmt* statement = by_print_->get();
    // SQLite refuses new bindings on a statement that has been stepped and not reset, so the reset
    // comes first.
    sqlite3_reset(statement);
    bind_integer(statement, 1, static_cast<std::int64_t>(*print_id));
    std::optional<std::string> name;
    if (sqlite3_step(statement) == SQLITE_ROW) name = std::string(column_text(statement, 0));
    // An empty name is kept too, so a print without a printer is not queried again.
    known_.emplace(*print_id, name);
    return name;
}

}  // namespace trolvin
