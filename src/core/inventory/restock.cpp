/*
 * Keeps a minimum stock per filament and works out what has to be bought. A minimum is stored
 * under the filament key together with a copy of the filament's names, so it can still be listed
 * when no spool of that filament is left. The shopping list joins these minimums with the stock
 * and last price computed from the spools. Both sides must build the key with write_filament_key,
 * or a minimum no longer finds its spools.
 */
#include "core/inventory/restock.h"

#include <SQLiteCpp/Statement.h>

#include "core/inventory/filament_key.h"
#include "core/inventory/spool_rows.h"
#include "core/storage/data_dir.h"
#include "core/storage/sqlite_helpers.h"
#include "core/storage/write_transaction.h"

namespace trolvin {

namespace {

constexpr char kFilamentNotFound[] = "Filament nicht gefunden";

constexpr char kDeleteMinimumSql[] = "DELETE FROM restock_minimums WHERE filament_key = ?1";
// The key is ?1 here as in the other statements, although it comes second in the text.
constexpr char kUpdateMinimumSql[] = "UPDATE restock_minimums SET minimum = ?2 WHERE filament_key = ?1";

// The names of the filament from one of its spools.
constexpr auto kFilamentOfKeySql = sql_text([](SqlBuilder& sql) {
    // set_min_stock reads these columns by position into a RestockMinimum, so their order must
    // match the fields there. Which spool supplies the names is left open when several share the
    // key.
    sql << "SELECT manufacturer, material, color_name_en, color_name_de, color FROM spools WHERE ";
    write_filament_key(sql);
    sql << " = ?1 LIMIT 1";
});

// Only spools of filaments with a minimum are looked at: each spool finds its
// minimum through the key's index, and the totals are worked out once before
// the minimums without spools join them (a join on the totals unworked took
// seconds at 10,000 spools). The last price is that of the most recently
// purchased spool with a price (by purchase date, then last change, then the
// newest row).
constexpr auto kRestockListText = sql_text([](SqlBuilder& sql) {
    // `IS NULL` sorts as 0 or 1, so spools with a price come before those without, and dated ones
    // before undated ones. With prices of 20 bought in January, 25 in March and none in April, the
    // March spool gets recency 1.
    sql << "WITH ranked AS (SELECT m.filament_key AS filament_key, "
           "s.in_stock_spools + s.in_stock_refills AS on_shelf, s.price AS price, "
           "row_number() OVER (PARTITION BY m.filament_key ORDER BY s.price IS NULL, s.purchase_date IS NULL, "
           "s.purchase_date DESC, s.updated_at DESC, s.id DESC) AS recency "
           "FROM spools s JOIN restock_minimums m ON m.filament_key = ";
    write_filament_key(sql, "s.");
    // Just one row per filament has recency 1, so max() merely picks its price, or NULL when no
    // spool has one. The left join keeps minimums without spools, which count as stock 0. The
    // comparison is strict: a stock of 2 with a minimum of 2 is not listed.
    sql << "), per_filament AS MATERIALIZED (SELECT filament_key, sum(on_shelf) AS stock, "
           "max(CASE WHEN recency = 1 THEN price END) AS last_price FROM ranked GROUP BY filament_key) "
           "SELECT m.filament_key, m.manufacturer, m.material, m.color_name_en, m.color_name_de, m.color, "
           "coalesce(f.stock, 0), m.minimum, f.last_price "
           "FROM restock_minimums m LEFT JOIN per_filament f ON f.filament_key = m.filament_key "
           "WHERE coalesce(f.stock, 0) < m.minimum "
           "ORDER BY m.manufacturer, m.material, m.color_name_en, m.filament_key";
});

}  // namespace

const char* const kRestockListSql = kRestockListText.c_str();

OrderedJson to_answer(const RestockMinimum& minimum) { return record_answer<kRestockMinimumFields>(minimum); }

OrderedJson to_answer(const std::vector<RestockMinimum>& minimums) {
    OrderedJson list = OrderedJson::array();
    for (const RestockMinimum& minimum : minimums) list.push_back(to_answer(minimum));
    return list;
}

OrderedJson to_answer(const RestockEntry& entry) { return record_answer<kRestockEntryFields>(entry); }

OrderedJson to_answer(const std::vector<RestockEntry>& entries) {
    OrderedJson list = OrderedJson::array();
    for (const RestockEntry& entry : entries) list.push_back(to_answer(entry));
    return list;
}

Result<void> set_min_stock(const AppContext& app, const std::string& key, std::uint32_t min) {
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    try {
        WriteTransaction transaction(*db, LockWait::beside_long_writes);
        // The lookup runs inside the write transaction, so the spool found or missed here cannot
        // change before the minimum is written.
        SQLite::Statement filament = statement_for_layout(
            *db, kFilamentOfKeySql.c_str(), kSpoolTable.name,
            [](const ColumnSet& present) { return OlderSpoolLayout::reading(present, kFilamentOfKeySql.view()); });
        filament.bind(1, key);
        // A minimum of 0 means none: the row is deleted, and a key that had no row succeeds as
        // well.
        if (min == 0) {
            SQLite::Statement remove(*db, kDeleteMinimumSql);
            remove.bind(1, key);
            remove.exec();
        } else if (filament.executeStep()) {
            // The names are taken afresh, the key stays what the page sent.
            RestockMinimum minimum{key, min, filament.getColumn(0).getString(), filament.getColumn(1).getString(),
                                   filament.getColumn(2).getString(), filament.getColumn(3).getString(),
                                   filament.getColumn(4).getString()};
            // The names are already copied into `minimum`, so the read can end before the writes
            // begin.
            filament.reset();
            // Delete and insert together replace the row, so a key stored before gets the new
            // names along with the new number. Within the transaction, no other connection sees
            // the key without its minimum.
            SQLite::Statement remove(*db, kDeleteMinimumSql);
            remove.bind(1, key);
            remove.exec();
            SQLite::Statement insert(*db, InsertRestockMinimum::sql.c_str());
            InsertRestockMinimum::bind(insert, minimum);
            insert.exec();
        } else {
            // No spool left: a minimum already stored can still change.
            SQLite::Statement update(*db, kUpdateMinimumSql);
            update.bind(1, key);
            update.bind(2, static_cast<std::int64_t>(min));
            // No changed row means the key has neither a spool nor a stored minimum, so there is
            // nothing to attach the number to.
            if (update.exec() == 0) return std::unexpected(std::string(kFilamentNotFound));
        }
        transaction.commit();
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
    return {};
}

Result<std::vector<RestockMinimum>> get_min_stocks(const AppContext& app) {
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    std::vector<RestockMinimum> minimums;
    auto query = prepare_raw(*db, SelectRestockMinimums::sql.c_str());
    if (!query && names_a_missing_table(query.error())) return minimums;  // an older file: none set yet
    if (!query) return std::unexpected(query.error());
    int step = SQLITE_OK;
    while ((step = sqlite3_step(query->get())) == SQLITE_ROW) {
        RestockMinimum minimum;
        if (auto read = SelectRestockMinimums::read(query->get(), minimum); !read) return std::unexpected(read.error());
        minimums.push_back(std::move(minimum));
    }
    // The loop also ends when a step fails. Without this check, a broken read would pass as a
    // complete but shorter list.
    if (step != SQLITE_DONE) return std::unexpected(std::string(sqlite3_errmsg(db->getHandle())));
    return minimums;
}

namespace {

// The list's statement, or none on an older file without minimums.
std::optional<SQLite::Statement> restock_list_statement(SQLite::Database& db) {
    try {
        // SQLite reports a missing table while the statement is being prepared, so that case is
        // caught here and becomes an empty list. Other errors go on to the caller's catch, which
        // turns them into an error result.
        return statement_for_layout(db, kRestockListSql, kSpoolTable.name, [](const ColumnSet& present) {
            return OlderSpoolLayout::reading(present, kRestockListText.view());
        });
    } catch (const SQLite::Exception& e) {
        if (names_a_missing_table(e.what())) return std::nullopt;
        throw;
    }
}

}  // namespace

Result<std::vector<RestockEntry>> get_restock_list(const AppContext& app) {
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    std::vector<RestockEntry> entries;
    try {
        auto prepared = restock_list_statement(*db);
        if (!prepared) return entries;
        SQLite::Statement& query = *prepared;
        while (query.executeStep()) {
            RestockEntry entry;
            // The columns are read by position, in the order of the final SELECT in
            // kRestockListText; a column added there in the middle shifts the numbers here.
            entry.key = query.getColumn(0).getString();
            entry.manufacturer = query.getColumn(1).getString();
            entry.material = query.getColumn(2).getString();
            entry.color_name_en = query.getColumn(3).getString();
            entry.color_name_de = query.getColumn(4).getString();
            entry.color = query.getColumn(5).getString();
            entry.stock = query.getColumn(6).getInt64();
            entry.min = static_cast<std::uint32_t>(query.getColumn(7).getInt64());
            // The query returns only filaments below their minimum, so this is at least 1: a stock
            // of 1 with a minimum of 3 gives 2.
            entry.to_buy = static_cast<std::int64_t>(entry.min) - entry.stock;
            // getDouble would turn NULL into 0, so an unknown price is left unset instead of
            // looking like a price of zero.
            if (!query.getColumn(8).isNull()) entry.last_price = query.getColumn(8).getDouble();
            entries.push_back(std::move(entry));
        }
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
    return entries;
}

}  // namespace trolvin
