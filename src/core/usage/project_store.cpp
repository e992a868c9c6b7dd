/*
 * Stores projects and answers them with the number of prints, the grams and the cost, none of
 * which is written here: the select query works them out from the prints and their usages at each
 * read. Both the list and the single project returned after saving come from that one query, so
 * they follow the same rules. Saving and deleting run in a write transaction and report an unknown
 * id as an error. A decoded project is additionally checked for a blank name.
 */
#include "core/usage/project_store.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include "core/storage/sqlite_helpers.h"
#include "core/support/text_keys.h"
#include "core/storage/data_dir.h"
#include "core/storage/sqlite_binding.h"
#include "core/storage/write_transaction.h"

namespace trolvin {

namespace {

// The cost is known only when every usage's price per gram is.
constexpr char kSelectProjectsSql[] = R"(SELECT p.id, p.name, p.notes,
    (SELECT count(*) FROM prints WHERE project_id = p.id),
    (SELECT total(u.grams) FROM prints r JOIN print_usages u ON u.print_id = r.id WHERE r.project_id = p.id),
    (SELECT CASE WHEN count(*) > 0 AND count(u.price_per_gram) = count(*) THEN total(u.grams * u.price_per_gram) END
       FROM prints r JOIN print_usages u ON u.print_id = r.id WHERE r.project_id = p.id)
FROM projects p WHERE ?1 IS NULL OR p.id = ?1 ORDER BY p.name, p.id)";

// Run when a project is deleted, so that its prints remain but no longer point to it.
constexpr char kUnlinkPrintsSql[] = "UPDATE prints SET project_id = NULL WHERE project_id = ?1";

// Without an id, ?1 is NULL and every project is returned; with one, the list holds that project
// or is empty. Columns are read by position, so the order here must match the select list.
std::vector<Project> select_projects(SQLite::Database& db, std::optional<std::int64_t> id) {
    SQLite::Statement query(db, kSelectProjectsSql);
    bind_optional(query, 1, id);
    std::vector<Project> projects;
    while (query.executeStep()) {
        Project project;
        project.id = static_cast<std::uint64_t>(query.getColumn(0).getInt64());
        project.name = query.getColumn(1).getString();
        project.notes = query.getColumn(2).getString();
        project.prints = query.getColumn(3).getInt64();
        // SQLite's total() gives 0 rather than NULL when there are no rows, so a project without
        // prints reads as 0 g.
        project.grams = query.getColumn(4).getDouble();
        // NULL means unknown and leaves the cost unset. count(u.price_per_gram) skips NULLs, so
        // with three usages of which two are priced, 2 differs from 3 and no cost is given.
        if (!query.getColumn(5).isNull()) project.cost = query.getColumn(5).getDouble();
        projects.push_back(std::move(project));
    }
    return projects;
}

}  // namespace

std::string project_not_found(std::uint64_t id) { return fmt::format("Projekt {} nicht gefunden", id); }

// An empty result means the name is fine. `sent` has to be the object the project was decoded
// from, because the message quotes its `name` as it was sent.
std::optional<RecordFault> project_fault(const Json& sent, const Project& project) {
    if (!is_blank(project.name)) return std::nullopt;
    return RecordFault{"name", fmt::format("invalid value: {}, expected a name at field `name`",
                                           describe_json_value(sent.at("name")))};
}

// The name is checked only once decoding has succeeded, and a decoding error is passed on as it
// is.
Result<Project> required_project(const Json& object, std::string_view key) {
    auto project = required_record<kProjectFields>(object, key);
    if (project) {
        if (auto fault = project_fault(object.at(key), *project)) return std::unexpected(fault->reason);
    }
    return project;
}

std::vector<Project> stored_projects(SQLite::Database& db) { return select_projects(db, std::nullopt); }

OrderedJson to_answer(const Project& project) { return record_answer<kProjectFields>(project); }

OrderedJson to_answer(const std::vector<Project>& projects) {
    OrderedJson out = OrderedJson::array();
    for (const Project& project : projects) out.push_back(to_answer(project));
    return out;
}

Result<std::vector<Project>> get_projects(const AppContext& app) {
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    try {
        return select_projects(*db, std::nullopt);
    } catch (const std::exception& e) {
        // A missing table means that no project has been stored, which is an empty list and not an
        // error.
        if (names_a_missing_table(e.what())) return std::vector<Project>{};
        return std::unexpected(std::string(e.what()));
    }
}

Result<Project> save_project(const AppContext& app, const Project& project) {
    // An id of 0 counts as no id, so both create a new project.
    const bool update = project.id && *project.id != 0;
    if (update && !to_row_id(*project.id)) return std::unexpected(project_not_found(*project.id));
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    try {
        WriteTransaction transaction(*db, LockWait::beside_long_writes);
        std::int64_t id = 0;
        if (update) {
            SQLite::Statement statement(*db, UpdateProject::sql.c_str());
            UpdateProject::bind(statement, project);
            // SQLite counts the rows the update matched, even if their values stay the same.
            // Saving a project unchanged therefore succeeds, and 0 means that the id has no row.
            if (statement.exec() == 0) return std::unexpected(project_not_found(*project.id));
            id = static_cast<std::int64_t>(*project.id);
        } else {
            SQLite::Statement statement(*db, InsertProject::sql.c_str());
            InsertProject::bind(statement, project);
            statement.exec();
            // Read straight after the insert, before another insert on this connection could
            // replace it.
            id = db->getLastInsertRowid();
        }
        // Read inside the transaction, so the answer shows the row just written, with the totals
        // of prints already linked to it.
        auto stored = select_projects(*db, id);
        transaction.commit();
        return stored.at(0);
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
}

Result<void> delete_project(const AppContext& app, std::uint64_t id) {
    const auto row_id = to_row_id(id);
    if (!row_id) return std::unexpected(project_not_found(id));
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    try {
        WriteTransaction transaction(*db, LockWait::beside_long_writes);
        SQLite::Statement remove(*db, DeleteProject::sql.c_str());
        remove.bind(1, *row_id);
        // The delete comes first because its row count shows whether the project existed; if not,
        // no print is touched.
        if (remove.exec() == 0) return std::unexpected(project_not_found(id));
        SQLite::Statement unlink(*db, kUnlinkPrintsSql);
        unlink.bind(1, *row_id);
        unlink.exec();
        // Both changes are committed together, so no committed state has prints pointing to the
        // project deleted here.
        transaction.commit();
        return {};
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
}

}  // namespace trolvin
