#include "core/inventory/spool_store.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include <optional>

#include "core/catalogue/text_keys.h"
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
    auto visited = visit_spools(
        app,
        [&](std::size_t count) {
            out.emplace(count * kAnswerBytesPerSpool);
            out->begin_array();
        },
        [&](const Spool& spool) { write_answer(*out, spool); });
    if (!visited) return std::unexpected(visited.error());
    out->end_array();
    return out->take();
}

Result<Spool> save_spool(const AppContext& app, Spool spool) {
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());

    // Updates are named too: a spool whose label was cleared gets a fresh one.
    if (is_blank(spool.name_en)) {
        spool.name_en = fmt::format("{} #{}", spool.type, count_material(*db, spool.type) + 1);
    }

    try {
        // The change and its events commit together.
        WriteTransaction transaction(*db);
        std::optional<Spool> before;
        if (spool.id && *spool.id != 0) {
            // An id that matches no row must not pass for a successful save.
            const auto row_id = to_row_id(*spool.id);
            if (!row_id) return std::unexpected(std::string(kSpoolNotFound));
            before = find_spool(*db, *row_id);
            if (!before) return std::unexpected(std::string(kSpoolNotFound));
            SQLite::Statement update(*db, UpdateSpool::sql.c_str());
            UpdateSpool::bind(update, spool);
            if (update.exec() == 0) return std::unexpected(std::string(kSpoolNotFound));
        } else {
            SQLite::Statement insert(*db, InsertSpool::sql.c_str());
            InsertSpool::bind(insert, spool);
            insert.exec();
            spool.id = static_cast<std::uint64_t>(db->getLastInsertRowid());
        }
        append_saved_events(*db, before, spool);
        transaction.commit();
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
    return spool;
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
        append_deleted_event(*db, *before);
        transaction.commit();
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
    return {};
}

}  // namespace trolvin
