#include "core/transfer/spool_export.h"

#include "core/exchange/csv_writer.h"
#include "core/exchange/record_csv.h"
#include "core/inventory/spool_rows.h"
#include "core/json/json_text_writer.h"
#include "core/transfer/document_lists.h"
#include "core/transfer/export_file.h"
#include "core/transfer/spool_exchange_format.h"

namespace fs = std::filesystem;

namespace trolvin {

namespace {

// Exported in id order: the file is the same for the same inventory, whatever
// the names, so an import into an empty inventory exports to the same bytes.
inline constexpr auto kSpoolExportTable = table("spools", kSpoolFields, {.order_by = "id", .stamped_on_update = {}});
using SelectSpoolsById = SelectRows<kSpoolExportTable>;

Result<std::uint64_t> write_csv(SQLite::Database& db, std::ostream& out, const CsvDialect& dialect) {
    CsvWriter writer(out, dialect, kSpoolCsvColumns);
    std::uint64_t count = 0;
    auto walked = for_each_spool_row<SelectSpoolsById>(db, [&](const Spool& spool) {
        write_csv_record<kSpoolFields>(writer, spool);
        ++count;
    });
    if (!walked) return std::unexpected(walked.error());
    return count;
}

// The spools, then the document's further lists (document_lists.h).
Result<std::uint64_t> write_json(SQLite::Database& db, std::ostream& out) {
    JsonTextWriter writer(64 * 1024);
    begin_json_document(writer, kSpoolDocumentFormat, kSpoolDocumentVersion, kSpoolDocumentList);
    std::uint64_t count = 0;
    auto walked = for_each_spool_row<SelectSpoolsById>(db, [&](const Spool& spool) {
        write_answer(writer, spool);
        ++count;
    });
    if (!walked) return std::unexpected(walked.error());
    writer.end_array();
    if (auto lists = write_document_lists(db, writer); !lists) return std::unexpected(lists.error());
    finish_json_document(writer, out);
    return count;
}

}  // namespace

Result<std::uint64_t> export_spools(const AppContext& app, const fs::path& file, std::string_view format) {
    return write_export_file(app, file, format, [](SQLite::Database& db, std::ostream& out, const ExchangeFormat& chosen) {
        return chosen.csv ? write_csv(db, out, *chosen.csv) : write_json(db, out);
    });
}

}  // namespace trolvin
