/*
 * Writes the whole spool inventory to a CSV or JSON file and answers the number of spools written.
 * export_spools() checks the format and the target first, then fills a partial file beside the
 * target from one read transaction, syncs it and renames it into place. Until that rename the
 * target keeps its old content, and a failure once the partial file is claimed removes that file
 * again. write_csv() and write_json() share the same walk over the rows in id order.
 */
#include "core/inventory/spool_export.h"

#include <fmt/format.h>

#include <fstream>
#include <random>
#include <system_error>

#include "core/exchange/csv_writer.h"
#include "core/exchange/record_csv.h"
#include "core/inventory/spool_exchange_format.h"
#include "core/inventory/spool_rows.h"
#include "core/json/json_text_writer.h"
#include "core/storage/data_dir.h"
#include "platform/file_claim.h"
#include "platform/file_sync.h"
#include "platform/regular_file.h"

namespace fs = std::filesystem;

namespace trolvin {

namespace {

// Exported in id order: the file is the same for the same inventory, whatever
// the names, so an import into an empty inventory exports to the same bytes.
inline constexpr auto kSpoolExportTable = table("spools", kSpoolFields, {.order_by = "id", .stamped_on_update = {}});
using SelectSpoolsById = SelectRows<kSpoolExportTable>;

std::string export_failed(std::string_view reason) { return fmt::format("Export fehlgeschlagen: {}", reason); }

// Records go to `out` as they are read, so a walk that fails midway leaves a half-written stream;
// the caller then discards the file.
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

// Builds the document in memory and writes it only after the walk has succeeded. The list is the
// last member of an object that starts with the format name and version.
Result<std::uint64_t> write_json(SQLite::Database& db, std::ostream& out) {
    JsonTextWriter writer(64 * 1024);
    writer.begin_object();
    writer.plain_key("format");
    writer.string(kSpoolDocumentFormat);
    writer.plain_key("version");
    writer.whole(kSpoolDocumentVersion);
    writer.plain_key(kSpoolDocumentList);
    writer.begin_array();
    std::uint64_t count = 0;
    auto walked = for_each_spool_row<SelectSpoolsById>(db, [&](const Spool& spool) {
        write_answer(writer, spool);
        ++count;
    });
    if (!walked) return std::unexpected(walked.error());
    writer.end_array();
    writer.end_object();
    const std::string text = writer.take() + "\n";
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return count;
}

// Something other than a regular file in the target's place is left alone.
Result<void> check_target(const fs::path& file) {
    std::error_code ec;
    // Looks at the link itself and not at what it points to, so a symbolic link counts as
    // something other than a regular file and is refused.
    const fs::file_status status = fs::symlink_status(file, ec);
    // A missing target is the normal case for a new export and passes.
    if (ec && ec != std::errc::no_such_file_or_directory) return std::unexpected(export_failed(ec.message()));
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        const std::error_code kind = fs::is_directory(status) ? std::make_error_code(std::errc::is_a_directory)
                                                              : platform::not_a_regular_file();
        return std::unexpected(export_failed(fmt::format("„{}“: {}", file.string(), kind.message())));
    }
    return {};
}

}  // namespace

Result<std::uint64_t> export_spools(const AppContext& app, const fs::path& file, std::string_view format_name) {
    auto format = exchange_format_named(format_name);
    if (!format) return std::unexpected(format.error());
    if (auto checked = check_target(file); !checked) return std::unexpected(checked.error());
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());

    // In the target's own folder, so the rename stays within one file system. The random number
    // keeps two exports to the same target apart, as in `spools.csv.partial-12345`.
    const fs::path partial = fs::path(file).concat(fmt::format(".partial-{}", std::random_device()()));
    auto claim = platform::FileClaim::create(partial);
    if (!claim) return std::unexpected(export_failed(fmt::format("„{}“: {}", partial.string(), claim.error().message())));
    // Every failure after the claim goes through here. An error while removing the file is ignored
    // so that the first reason is the one reported.
    const auto discard = [&](std::string reason) -> Result<std::uint64_t> {
        std::error_code ignored;
        fs::remove(partial, ignored);
        return std::unexpected(export_failed(reason));
    };

    // Declared outside the block because the stream must be closed before the file is synced and
    // renamed.
    Result<std::uint64_t> count;
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out) return discard(std::error_code(errno, std::generic_category()).message());
        try {
            // One moment of the inventory, even while others write.
            db->exec("BEGIN");
            // A format without a CSV dialect is written as JSON.
            count = format->csv ? write_csv(*db, out, *format->csv) : write_json(*db, out);
            db->exec("COMMIT");
        } catch (const std::exception& e) {
            count = std::unexpected(std::string(e.what()));
        }
        out.close();
        // Closing flushes what is still buffered, so a full disk may show only here. An error from
        // the walk is kept in preference to this one.
        if (count && out.fail()) count = std::unexpected(std::error_code(errno ? errno : EIO, std::generic_category()).message());
    }
    if (!count) return discard(count.error());
    // Synced before the rename, so that the target's name does not come to stand for content that
    // has not reached the disk.
    if (auto synced = platform::sync_file(partial); !synced) return discard(synced.error().message());
    std::error_code renamed;
    fs::rename(partial, file, renamed);
    if (renamed) return discard(renamed.message());
    (void)platform::sync_folder(file.has_parent_path() ? file.parent_path() : fs::path("."));
    // The folder sync's result is dropped because the new file is already in place by then.
    return *count;
}

}  // namespace trolvin
