#include "core/inventory/legacy_import.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>
#include <vector>

#include "core/inventory/spool_record.h"
#include "core/json/json_fields.h"
#include "core/storage/data_dir.h"
#include "core/storage/sqlite_binding.h"
#include "core/support/diagnostics.h"
#include "core/storage/write_transaction.h"
#include "platform/regular_file.h"
#include "core/support/utf8_check.h"

namespace fs = std::filesystem;

namespace trolvin {

namespace {

constexpr char kLegacyFileName[] = "spools.json";
constexpr char kMovedExtension[] = "json.bak";

constexpr char kNotEmpty[] = "Datenbank ist nicht leer. Migration übersprungen.";
constexpr char kNoFile[] = "Keine spools.json gefunden.";
constexpr char kDone[] = "Migration erfolgreich abgeschlossen.";

// Imported rows keep the ids of the file and leave `colors` NULL, as they
// always have: the file's colours are decoded, never stored.
struct LegacyImportColumns {
    static constexpr bool includes(const auto& field) { return field.column != "colors"; }
};
using InsertLegacySpool = InsertRow<kSpoolTable, LegacyImportColumns>;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::expected<std::int64_t, std::string> count_spools(SQLite::Database& db) {
    try {
        SQLite::Statement query(db, CountSpools::sql.c_str());
        if (!query.executeStep()) return std::unexpected(std::string("count query returned no row"));
        return query.getColumn(0).getInt64();
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
}

// A named pipe or a device in the file's place is refused at once, never waited on.
std::expected<std::string, std::string> read_utf8_file(const fs::path& file) {
    auto read = platform::read_regular_file(file);
    if (!read) {
        if (read.error() == platform::not_a_regular_file()) {
            return std::unexpected(fmt::format("{}: {}", kLegacyFileName, read.error().message()));
        }
        return std::unexpected(read.error().message());
    }
    std::string content = std::move(*read);
    if (content.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        return std::unexpected(fmt::format("{} is larger than 2 GiB", kLegacyFileName));
    }
    if (auto offset = invalid_utf8_offset(content)) {
        return std::unexpected(fmt::format("{} does not contain valid UTF-8 (byte {})", kLegacyFileName, *offset));
    }
    return content;
}

// The file holds one array of spool records and nothing else. The JSON reader
// would skip a leading byte-order mark; here it counts as a fault like any other
// character that is not white space.
std::expected<std::vector<Spool>, std::string> parse_legacy_spools(std::string_view text) {
    if (text.starts_with(kByteOrderMark)) {
        return std::unexpected(std::string(
            "parse error at line 1, column 1: syntax error while parsing value - "
            "invalid literal: a byte-order mark is not white space"));
    }
    auto document = parse_json_strict(text);
    if (!document) return std::unexpected(document.error());
    if (!document->is_array()) {
        return std::unexpected(fmt::format("invalid type: {}, expected a sequence of Spool records",
                                           describe_json_value(*document)));
    }
    std::vector<Spool> spools;
    spools.reserve(document->size());
    for (std::size_t i = 0; i < document->size(); ++i) {
        auto spool = decode_spool((*document)[i]);
        if (!spool) return std::unexpected(fmt::format("{} in array element {}", spool.error(), i + 1));
        spools.push_back(std::move(*spool));
    }
    return spools;
}

// All rows or none: a file that fails halfway stays importable once fixed. The
// table is found empty once more under the write lock, so two imports at the
// same time cannot both fill it. Answers false when it was not empty.
std::expected<bool, std::string> insert_into_empty_table(SQLite::Database& db, const std::vector<Spool>& spools) {
    try {
        WriteTransaction transaction(db);
        auto stored = count_spools(db);
        if (!stored) return std::unexpected(stored.error());
        if (*stored > 0) return false;
        SQLite::Statement insert(db, InsertLegacySpool::sql.c_str());
        for (const Spool& spool : spools) {
            if (spool.id && !to_row_id(*spool.id)) {
                return std::unexpected(fmt::format("id {} is too large for a row id", *spool.id));
            }
            InsertLegacySpool::bind(insert, spool);
            insert.exec();
            insert.reset();
        }
        transaction.commit();
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
    return true;
}

}  // namespace

std::expected<std::string, std::string> manual_migrate_json(const AppContext& app) {
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());

    auto stored = count_spools(*db);
    if (!stored) return std::unexpected(stored.error());
    if (*stored > 0) return std::string(kNotEmpty);

    auto dir = get_data_dir(app);
    if (!dir) return std::unexpected(dir.error());
    const fs::path file = *dir / kLegacyFileName;
    std::error_code ec;
    const bool present = fs::exists(file, ec);
    if (ec) return std::unexpected(ec.message());
    if (!present) return std::string(kNoFile);

    print_line(fmt::format("Starte manuelle Migration von {} nach SQLite...", kLegacyFileName));

    auto text = read_utf8_file(file);
    if (!text) return std::unexpected(text.error());
    auto spools = parse_legacy_spools(*text);
    if (!spools) return std::unexpected(fmt::format("JSON Parse Error: {}", spools.error()));

    // Commit first, rename second. If the rename then fails, the rows are in and
    // the file keeps its name; the table is no longer empty, so no later call
    // imports it twice. The other order could rename the file and then lose the
    // rows to a failed commit, and the renamed file is never read again.
    auto imported = insert_into_empty_table(*db, *spools);
    if (!imported) return std::unexpected(imported.error());
    if (!*imported) return std::string(kNotEmpty);

    fs::rename(file, companion_path(file, kMovedExtension), ec);
    if (ec) return std::unexpected(ec.message());
    return std::string(kDone);
}

}  // namespace trolvin
