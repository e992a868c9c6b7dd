/*
 * Moves the spool records of a JSON file in the data directory into the spools table of the
 * database. The steps run from cheap checks to lasting changes: the table must be empty and the
 * file present, then the whole file is read, checked and decoded before the first row is inserted.
 * The rows go in under one transaction, and the file is renamed after it. A skipped run or an
 * absent file comes back as an ordinary message in the success value; the error side is kept for
 * real failures.
 */
#include "legacy_import.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <fmt/format.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <system_error>
#include <vector>

#include "data_dir.h"
#include "diagnostics.h"
#include "json_fields.h"
#include "spools.h"
#include "sqlite_binding.h"
#include "utf8_check.h"

namespace fs = std::filesystem;

namespace trolvin {

namespace {

constexpr char kLegacyFileName[] = "spools.json";
constexpr char kMovedExtension[] = "json.bak";

constexpr char kNotEmpty[] = "Datenbank ist nicht leer. Migration übersprungen.";
constexpr char kNoFile[] = "Keine spools.json gefunden.";
constexpr char kDone[] = "Migration erfolgreich abgeschlossen.";

constexpr char kCountSpoolsSql[] = "SELECT count(*) FROM spools";

// `colors` is left out on purpose: imported rows keep it NULL.
constexpr char kInsertLegacySpoolSql[] = R"(INSERT INTO spools (id, manufacturer, name_en, name_de,
    material, color, color_name_en, color_name_de, color_code, diameter, weight_total, weight_empty,
    weight_remaining, location, in_stock_spools, in_stock_refills, price, purchase_date)
    VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18))";

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Exceptions of the SQLite wrapper end here and become error text, so the caller deals with one
// kind of failure.
std::expected<std::int64_t, std::string> count_spools(SQLite::Database& db) {
    try {
        SQLite::Statement query(db, kCountSpoolsSql);
        if (!query.executeStep()) return std::unexpected(std::string("count query returned no row"));
        return query.getColumn(0).getInt64();
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
}

// Must be called straight after the failing operation, since later library calls may overwrite
// errno.
std::string errno_text() { return std::error_code(errno, std::generic_category()).message(); }

std::expected<std::string, std::string> read_utf8_file(const fs::path& file) {
    // Cleared first so that a value left by some earlier call is not reported as the reason this
    // open failed.
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open()) return std::unexpected(errno_text());
    std::string content;
    char buffer[64 * 1024];
    // The last, short read makes the stream false although bytes arrived, so gcount decides
    // whether they are kept. A file of 70,000 bytes comes as 65,536 and then 4,464; the read after
    // that delivers 0 and ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        content.append(buffer, static_cast<std::size_t>(in.gcount()));
    }
    // Reaching the end of the file also sets the fail bit, so only the bad bit tells a real read
    // error.
    if (in.bad()) return std::unexpected(errno_text());
    // The limit is 2,147,483,647 bytes, so a file of exactly 2 GiB is refused too. The check comes
    // after the content is already in memory.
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
    // Worded like one of the parser's own errors, with line and column, so that it reads the same
    // once the caller has put its prefix in front.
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
        // One bad record rejects the whole file. Elements are counted from 1 in the message: index
        // 0 is reported as array element 1.
        if (!spool) return std::unexpected(fmt::format("{} in array element {}", spool.error(), i + 1));
        spools.push_back(std::move(*spool));
    }
    return spools;
}

// All rows or none: a file that fails halfway stays importable once fixed.
std::expected<void, std::string> insert_all(SQLite::Database& db, const std::vector<Spool>& spools) {
    try {
        // Rolls back in its destructor unless commit was reached, which covers both the early
        // return for an oversized id and any exception. The statement is declared after it and is
        // therefore destroyed before the rollback.
        SQLite::Transaction transaction(db);
        SQLite::Statement insert(db, kInsertLegacySpoolSql);
        for (const Spool& spool : spools) {
            // Declared inside the loop so that a record without an id starts empty and cannot
            // inherit the id of the record before it.
            std::optional<std::int64_t> row_id;
            if (spool.id) {
                row_id = to_row_id(*spool.id);
                if (!row_id) return std::unexpected(fmt::format("id {} is too large for a row id", *spool.id));
            }
            bind_optional(insert, 1, row_id);
            insert.bind(2, spool.manufacturer);
            insert.bind(3, spool.name_en);
            bind_optional(insert, 4, spool.name_de);
            // The record's type is what the table calls material. The numbers follow the column
            // list of kInsertLegacySpoolSql, so a change there must be matched here.
            insert.bind(5, spool.type);
            insert.bind(6, spool.color);
            insert.bind(7, spool.color_name_en);
            insert.bind(8, spool.color_name_de);
            bind_optional(insert, 9, spool.color_code);
            insert.bind(10, spool.diameter);
            insert.bind(11, spool.weight_total);
            insert.bind(12, spool.weight_empty);
            insert.bind(13, spool.weight_remaining);
            insert.bind(14, spool.location);
            insert.bind(15, spool.in_stock_spools);
            insert.bind(16, spool.in_stock_refills);
            bind_optional(insert, 17, spool.price);
            bind_optional(insert, 18, spool.purchase_date);
            insert.exec();
            // A statement that has run must be reset before it can be bound again. Resetting keeps
            // the old bindings, which is why each pass binds all 18 parameters, the optional ones
            // included.
            insert.reset();
        }
        transaction.commit();
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
    return {};
}

}  // namespace

std::expected<std::string, std::string> manual_migrate_json(const AppContext& app) {
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());

    auto stored = count_spools(*db);
    if (!stored) return std::unexpected(stored.error());
    // A single row is enough to stop the import; nothing is merged into existing stock.
    if (*stored > 0) return std::string(kNotEmpty);

    auto dir = get_data_dir(app);
    if (!dir) return std::unexpected(dir.error());
    const fs::path file = *dir / kLegacyFileName;
    std::error_code ec;
    // A missing file yields false with ec clear. ec is set when the question could not be
    // answered, for example for lack of permission, and that must not pass as "no file".
    const bool present = fs::exists(file, ec);
    if (ec) return std::unexpected(ec.message());
    if (!present) return std::string(kNoFile);

    print_line(fmt::format("Starte manuelle Migration von {} nach SQLite...", kLegacyFileName));

    auto text = read_utf8_file(file);
    if (!text) return std::unexpected(text.error());
    auto spools = parse_legacy_spools(*text);
    // Up to this point neither the database rows nor the file have been changed, so the user can
    // correct the file and try again.
    if (!spools) return std::unexpected(fmt::format("JSON Parse Error: {}", spools.error()));

    // Commit first, rename second. If the rename then fails, the rows are in and
    // the file keeps its name; the table is no longer empty, so no later call
    // imports it twice. The other order could rename the file and then lose the
    // rows to a failed commit, and the renamed file is never read again.
    if (auto imported = insert_all(*db, *spools); !imported) return std::unexpected(imported.error());

    fs::rename(file, companion_path(file, kMovedExtension), ec);
    if (ec) return std::unexpected(ec.message());
    return std::string(kDone);
}

}  // namespace trolvin
