#include "core/inventory/spool_store.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include <optional>

#include "core/support/text_keys.h"
#include "core/inventory/spool_rows.h"
#include "core/inventory/journal.h"
#include "core/json/json_text_writer.h"
#include "core/storage/data_dir.h"
#include "core/storage/sqlite_binding.h"
#include "core/storage/sqlite_helpers.h"
#include "core/storage/write_transaction.h"

namespace trolvin {

namespace {

constexpr char kSpoolNotFound[] = "Spool ID nicht gefunden";

constexpr char kCountMaterialSql[] = "SELECT count(*) FROM spools WHERE material = ?1";
constexpr char kSetStockSql[] =
    "UPDATE spools SET in_stock_spools = ?2, in_stock_refills = ?3, updated_at = CURRENT_TIMESTAMP WHERE id = ?1";

// Number of stored spools of the material; a failing count only makes it 0.
std::int64_t count_material(SQLite::Database& db, const std::string& material) {
    try {
        SQLite::Statement query(db, kCountMaterialSql);
        query.bind(1, material);
        if (query.executeStep()) return query.getColumn(0).getInt64();
    } catch (const std::exception&) {
        // the automatic name then starts at 1
    }
    return 0;
}

// The label a spool gets when it has none: its material and the next number.
std::string automatic_label(SQLite::Database& db, const std::string& material) {
    return fmt::format("{} #{}", material, count_material(db, material) + 1);
}

// The stored spool, or "not found".
Result<Spool> read_spool(SQLite::Database& db, std::int64_t row_id) {
    auto query = spool_by_id_statement(db);
    if (!query) return std::unexpected(query.error());
    check_bound(sqlite3_bind_int64(query->get(), 1, row_id));
    const int step = sqlite3_step(query->get());
    if (step == SQLITE_DONE) return std::unexpected(std::string(kSpoolNotFound));
    if (step != SQLITE_ROW) return std::unexpected(std::string(sqlite3_errmsg(db.getHandle())));
    Spool spool;
    if (auto read = SelectSpools::read(query->get(), spool); !read) return std::unexpected(read.error());
    return spool;
}

// The list as get_spools reads it: `sized` learns the number of rows first,
// then `each` sees every record in order. An unreadable row ends the walk
// with its error.
template <typename Sized, typename Each>
Result<void> visit_spools(const AppContext& app, Sized sized, Each each) {
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    try {
        // Sized once: growing a long list copies everything again at each step.
        SQLite::Statement count(*db, CountSpools::sql.c_str());
        sized(count.executeStep() ? static_cast<std::size_t>(count.getColumn(0).getInt64()) : 0);
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
    return for_each_spool_row<SelectSpools>(*db, each);
}

}  // namespace

Result<std::vector<Spool>> get_spools(const AppContext& app) {
    std::vector<Spool> spools;
    auto visited = visit_spools(
        app, [&](std::size_t count) { spools.reserve(count); },
        [&](Spool& spool) { spools.push_back(std::move(spool)); });
    if (!visited) return std::unexpected(visited.error());
    return spools;
}

Result<std::string> get_spools_answer(const AppContext& app) {
    std::optional<JsonTextWriter> out;
    std::size_t total = 0;
    std::size_t written = 0;
    auto visited = visit_spools(
        app,
        [&](std::size_t count) {
            total = count;
            out.emplace(count * kAnswerBytesPerSpool);
            out->begin_array();
        },
        [&](const Spool& spool) {
            write_answer(*out, spool);
            out->make_room_for_rows(++written, total);
        });
    if (!visited) return std::unexpected(visited.error());
    out->end_array();
    return out->take();
}

Result<Spool> get_spool(const AppContext& app, std::uint64_t id) {
    const auto row_id = to_row_id(id);
    if (!row_id) return std::unexpected(std::string(kSpoolNotFound));
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    try {
        return read_spool(*db, *row_id);
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
}

Result<Spool> store_spool(SQLite::Database& db, Spool spool, const std::optional<Spool>& base) {
    std::optional<Spool> before;
    if (spool.id && *spool.id != 0) {
        // An id that matches no row must not pass for a successful save.
        const auto row_id = to_row_id(*spool.id);
        if (!row_id) return std::unexpected(std::string(kSpoolNotFound));
        before = find_spool(db, *row_id);
        if (!before) return std::unexpected(std::string(kSpoolNotFound));
        // Fields the sender did not change keep what another writer stored meanwhile.
        if (base) spool = with_sent_changes<kSpoolFields>(*before, spool, *base);
    }
    // Updates are named too: a spool whose label was cleared gets a fresh one.
    if (is_blank(spool.name_en)) spool.name_en = automatic_label(db, spool.type);
    if (before) {
        SQLite::Statement update = update_spool_statement(db);
        UpdateSpool::bind(update, spool);
        if (update.exec() == 0) return std::unexpected(std::string(kSpoolNotFound));
    } else {
        SQLite::Statement insert = insert_spool_statement(db);
        InsertSpool::bind(insert, spool);
        insert.exec();
        spool.id = static_cast<std::uint64_t>(db.getLastInsertRowid());
    }
    append_saved_events(db, before, spool);
    return spool;
}

Result<Spool> save_spool(const AppContext& app, Spool spool, const std::optional<Spool>& base) {
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    try {
        // The change and its events commit together.
        WriteTransaction transaction(*db);
        auto saved = store_spool(*db, std::move(spool), base);
        if (saved) transaction.commit();
        return saved;
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
}

Result<void> delete_spool(const AppContext& app, std::uint64_t id) {
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    const auto row_id = to_row_id(id);
    if (!row_id) return std::unexpected(std::string(kSpoolNotFound));
    try {
        WriteTransaction transaction(*db);
        const auto before = find_spool(*db, *row_id);
        if (!before) return std::unexpected(std::string(kSpoolNotFound));
        SQLite::Statement remove(*db, DeleteSpool::sql.c_str());
        remove.bind(1, *row_id);
        remove.exec();
        // A spool that is gone sits in no printer's slot and owns no tag (an
        // older file may have neither table yet).
        for (const char* sql : {"DELETE FROM printer_slots WHERE spool_id = ?1", "DELETE FROM spool_tags WHERE spool_id = ?1"}) {
            auto forget = statement_if_table_exists(*db, sql);
            if (!forget) continue;
            forget->bind(1, *row_id);
            forget->exec();
        }
        append_deleted_event(*db, *before);
        transaction.commit();
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
    return {};
}

namespace {

// A change of one stored spool in one immediate transaction: `change` gets the
// connection and the spool as stored, changes both, and answers the spool.
template <typename Change>
Result<Spool> change_spool(const AppContext& app, std::uint64_t id, Change change) {
    const auto row_id = to_row_id(id);
    if (!row_id) return std::unexpected(std::string(kSpoolNotFound));
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    try {
        WriteTransaction transaction(*db, LockWait::beside_long_writes);
        auto spool = read_spool(*db, *row_id);
        if (!spool) return spool;
        change(*db, *spool);
        transaction.commit();
        return spool;
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
}

}  // namespace

Result<Spool> set_stock(const AppContext& app, std::uint64_t id, std::uint32_t spools, std::uint32_t refills) {
    return change_spool(app, id, [&](SQLite::Database& db, Spool& spool) {
        const Spool before = spool;
        SQLite::Statement update(db, kSetStockSql);
        update.bind(1, static_cast<std::int64_t>(*spool.id));
        update.bind(2, static_cast<std::int64_t>(spools));
        update.bind(3, static_cast<std::int64_t>(refills));
        update.exec();
        spool.in_stock_spools = spools;
        spool.in_stock_refills = refills;
        append_saved_events(db, before, spool);
    });
}

Result<Spool> duplicate_spool(const AppContext& app, std::uint64_t id) {
    return change_spool(app, id, [](SQLite::Database& db, Spool& copy) {
        // A new spool of the same filament: full, with a label of its own, and
        // one of the kind the original is (as the editor's type switch saves it).
        copy.id.reset();
        copy.weight_remaining = copy.weight_total;
        copy.name_en = automatic_label(db, copy.type);
        copy.name_de.reset();
        const bool refill = copy.in_stock_refills > 0;
        copy.in_stock_spools = refill ? 0 : 1;
        copy.in_stock_refills = refill ? 1 : 0;
        SQLite::Statement insert = insert_spool_statement(db);
        InsertSpool::bind(insert, copy);
        insert.exec();
        copy.id = static_cast<std::uint64_t>(db.getLastInsertRowid());
        append_saved_events(db, std::nullopt, copy);
    });
}

}  // namespace trolvin
