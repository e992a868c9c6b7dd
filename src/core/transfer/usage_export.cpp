/*
 * Exports the usages of prints and the journal as CSV or JSON through one shared template.
 * write_export_file hands over the database, the stream and the chosen format; each export then
 * passes write_rows a walk, which runs the query and calls back once per row. write_rows picks the
 * output form, and only the CSV branch sends records through for_spreadsheet, so JSON keeps the
 * unrounded values. A failing walk ends the export with its error, otherwise the number of rows is
 * answered.
 */
#include "core/transfer/usage_export.h"

#include <SQLiteCpp/Statement.h>

#include <optional>
#include <string>

#include "core/exchange/csv_writer.h"
#include "core/exchange/record_csv.h"
#include "core/inventory/journal_record.h"
#include "core/json/json_text_writer.h"
#include "core/records/row_walk.h"
#include "core/support/rounding.h"
#include "core/transfer/export_file.h"
#include "core/transfer/spool_exchange_format.h"
#include "core/transfer/spreadsheet_time.h"

namespace fs = std::filesystem;

namespace trolvin {

namespace {

// One usage of a print, with the print's fields, the project's name and the
// spool's label for reading at a glance.
struct PrintUsageRow {
    std::uint64_t print_id = 0;
    std::string printed_at;
    std::string name;
    std::string status;
    std::optional<std::uint32_t> duration_s;
    std::optional<std::uint64_t> project_id;
    std::optional<std::string> project_name;
    std::uint64_t spool_id = 0;
    // Read from the spools table through a left join, so it is null when the spool is gone, while
    // `material` comes from the usage itself and remains.
    std::optional<std::string> spool_label;
    std::string material;
    double grams = 0;
    // Null when the usage has no price per gram, since SQL yields NULL for grams times NULL.
    std::optional<double> cost;
    std::string notes;
};

// The same list gives the CSV columns and the JSON keys, so renaming or removing a field here
// changes both forms of the export.
inline constexpr auto kPrintUsageRowFields = record_fields<PrintUsageRow>(
    "a print's usage", field(&PrintUsageRow::print_id, "print_id", required_u64),
    field(&PrintUsageRow::printed_at, "printed_at", required_string),
    field(&PrintUsageRow::name, "name", required_string), field(&PrintUsageRow::status, "status", required_string),
    field(&PrintUsageRow::duration_s, "duration_s", optional_u32),
    field(&PrintUsageRow::project_id, "project_id", optional_u64),
    field(&PrintUsageRow::project_name, "project_name", optional_string),
    field(&PrintUsageRow::spool_id, "spool_id", required_u64),
    field(&PrintUsageRow::spool_label, "spool_label", optional_string),
    field(&PrintUsageRow::material, "material", required_string),
    field(&PrintUsageRow::grams, "grams", required_f64), field(&PrintUsageRow::cost, "cost", optional_f64),
    field(&PrintUsageRow::notes, "notes", string_or_empty));

// The cost of a usage is known when its price per gram is.
constexpr char kSelectPrintUsageRows[] = R"(SELECT p.id, p.printed_at, p.name, p.status, p.duration_seconds, p.project_id,
    j.name, u.spool_id, s.name_en, u.material, u.grams, u.grams * u.price_per_gram, p.notes
FROM prints p JOIN print_usages u ON u.print_id = p.id
    LEFT JOIN projects j ON j.id = p.project_id LEFT JOIN spools s ON s.id = u.spool_id
ORDER BY p.printed_at, p.id, u.id)";

// Keeps NULL apart from an empty text, which getString alone would not.
std::optional<std::string> optional_text(const SQLite::Column& column) {
    if (column.isNull()) return std::nullopt;
    return column.getString();
}

// Calls `each` once per usage in the order of the query. An exception from SQLite or from `each`
// itself ends the walk and becomes the error; rows handed out before it are not taken back.
template <typename Each>
Result<void> for_each_print_usage_row(SQLite::Database& db, Each&& each) {
    try {
        SQLite::Statement query(db, kSelectPrintUsageRows);
        // One record serves all rows, so each step must assign every field, or a value of the
        // previous row would show up in the next. `each` must copy what it wants to keep.
        PrintUsageRow row;
        while (query.executeStep()) {
            // Columns are read by position: the numbers 0 to 12 follow the SELECT list above and
            // must be changed together with it.
            row.print_id = static_cast<std::uint64_t>(query.getColumn(0).getInt64());
            row.printed_at = query.getColumn(1).getString();
            row.name = query.getColumn(2).getString();
            row.status = query.getColumn(3).getString();
            row.duration_s = query.getColumn(4).isNull()
                                 ? std::nullopt
                                 : std::optional<std::uint32_t>(static_cast<std::uint32_t>(query.getColumn(4).getInt64()));
            row.project_id = query.getColumn(5).isNull()
                                 ? std::nullopt
                                 : std::optional<std::uint64_t>(static_cast<std::uint64_t>(query.getColumn(5).getInt64()));
            row.project_name = optional_text(query.getColumn(6));
            row.spool_id = static_cast<std::uint64_t>(query.getColumn(7).getInt64());
            row.spool_label = optional_text(query.getColumn(8));
            row.material = query.getColumn(9).getString();
            row.grams = query.getColumn(10).getDouble();
            row.cost = query.getColumn(11).isNull() ? std::nullopt : std::optional<double>(query.getColumn(11).getDouble());
            row.notes = query.getColumn(12).getString();
            each(row);
        }
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
    return {};
}

// A spreadsheet's row is read by people: times in local time, grams and money
// to 0.01. The JSON document keeps what is stored.
PrintUsageRow for_spreadsheet(PrintUsageRow row) {
    // `row` is a copy, so the record of the walk keeps its exact values.
    row.printed_at = spreadsheet_time_of_local(row.printed_at);
    row.grams = round_to_hundredths(row.grams);
    // An unknown cost stays empty instead of turning into 0, which would read as free.
    if (row.cost) row.cost = round_to_hundredths(*row.cost);
    return row;
}

JournalEvent for_spreadsheet(JournalEvent event) {
    event.at = spreadsheet_time_of_utc(event.at);
    event.grams_delta = round_to_hundredths(event.grams_delta);
    event.weight_after = round_to_hundredths(event.weight_after);
    return event;
}

// `Walk` takes a callback for a `const Record&` and answers a Result<void>. `Fields` must describe
// `Record`, and the CSV branch also needs a for_spreadsheet overload for it.
template <const auto& Fields, typename Record, typename Walk>
Result<std::uint64_t> write_rows(std::ostream& out, const ExchangeFormat& format, std::string_view document_format,
                                 std::string_view list, Walk walk) {
    std::uint64_t count = 0;
    if (format.csv) {
        static constexpr auto kColumns = csv_columns<Fields>();
        CsvWriter writer(out, *format.csv, kColumns);
        // The callback holds `count` by reference, so the count is right even though the walks
        // pass the callback on by value.
        auto walked = walk([&](const Record& record) {
            write_csv_record<Fields>(writer, for_spreadsheet(record));
            ++count;
        });
        // Rows may already be in `out` at this point; the error tells the caller that the output
        // is incomplete.
        if (!walked) return std::unexpected(walked.error());
        return count;
    }
    JsonTextWriter writer(64 * 1024);
    // Opens the list under the key `list`; the rows become its elements, and end_array below has
    // to close it before the document is finished.
    begin_json_document(writer, document_format, 1, list);
    auto walked = walk([&](const Record& record) {
        write_record<Fields>(writer, record);
        ++count;
    });
    // Returns before the array is closed, so a failed walk never yields a finished document.
    if (!walked) return std::unexpected(walked.error());
    writer.end_array();
    finish_json_document(writer, out);
    return count;
}

}  // namespace

// Counts usages, not prints: a print that drew from three spools gives three rows that repeat its
// name and duration, and a print without usages gives none because of the inner join. Adding up
// `duration_s` over the rows would therefore count such a print three times.
Result<std::uint64_t> export_prints(const AppContext& app, const fs::path& file, std::string_view format) {
    return write_export_file(app, file, format, [](SQLite::Database& db, std::ostream& out, const ExchangeFormat& chosen) {
        return write_rows<kPrintUsageRowFields, PrintUsageRow>(
            out, chosen, "trolvin-prints", "usages", [&](auto each) { return for_each_print_usage_row(db, each); });
    });
}

// Works like export_prints, but the rows come from the general for_each_row, with the order set by
// SelectJournalInOrder.
Result<std::uint64_t> export_journal(const AppContext& app, const fs::path& file, std::string_view format) {
    return write_export_file(app, file, format, [](SQLite::Database& db, std::ostream& out, const ExchangeFormat& chosen) {
        return write_rows<kJournalFields, JournalEvent>(out, chosen, "trolvin-journal", "journal", [&](auto each) {
            return for_each_row<SelectJournalInOrder, JournalEvent>(db, each);
        });
    });
}

}  // namespace trolvin
