#pragma once

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "core/bridge/command_table.h"
#include "core/catalogue/seed_bundle.h"
#include "core/json/json_strict.h"
#include "core/storage/init_database.h"
#include "testing/test_support.h"

namespace trolvin::testing {

// Runs the start-up initialisation and answers what it printed; fails the test on an error.
inline CapturedOutput init_ok(TestAppContext& app) {
    return capture_output([&] {
        auto result = init_database(app);
        ASSERT_TRUE(result) << result.error();
    });
}

inline SQLite::Database open_db(const TestAppContext& app) {
    SQLite::Database db(app.db_path().string(), SQLite::OPEN_READWRITE);
    db.exec("PRAGMA foreign_keys = ON");
    return db;
}

inline std::int64_t query_int(SQLite::Database& db, const std::string& sql) {
    return db.execAndGet(sql).getInt64();
}

inline std::string query_text(SQLite::Database& db, const std::string& sql) {
    return db.execAndGet(sql).getString();
}

// Every row of a table, every column, in rowid order: for "nothing changed" checks.
inline std::string table_snapshot(SQLite::Database& db, const std::string& table) {
    SQLite::Statement rows(db, "SELECT * FROM " + table + " ORDER BY rowid");
    std::string snapshot;
    while (rows.executeStep()) {
        for (int i = 0; i < rows.getColumnCount(); ++i) {
            const SQLite::Column column = rows.getColumn(i);
            snapshot += column.isNull() ? std::string("NULL") : column.getString();
            snapshot += '|';
        }
        snapshot += '\n';
    }
    return snapshot;
}

inline std::string catalogue_snapshot(SQLite::Database& db) {
    return table_snapshot(db, "filament_products") + table_snapshot(db, "filament_variants");
}

inline std::string shipped_bundle_text() { return std::string(embedded_seed_documents().front().text); }

// The shipped document, changed by `edit`, written out again.
inline std::string edited_bundle(const std::function<void(Json&)>& edit) {
    Json document = *parse_json_strict(shipped_bundle_text());
    edit(document);
    return document.dump(2);
}

// Index of the n-th record (0-based) of a material with that English colour name.
inline std::size_t record_index(const Json& document, const std::string& material, const std::string& color_name_en,
                                int occurrence = 0) {
    for (std::size_t i = 0; i < document.size(); ++i) {
        if (document[i]["material"] == material && document[i]["color_name_en"] == color_name_en &&
            occurrence-- == 0) {
            return i;
        }
    }
    ADD_FAILURE() << "no record " << material << " / " << color_name_en;
    return 0;
}

// A command through the command table, its answer parsed.
inline std::expected<Json, std::string> call(TestAppContext& app, std::string_view command, const Json& args) {
    auto answer = dispatch(command, args.dump(), app);
    if (!answer) return std::unexpected(answer.error());
    return *parse_json_strict(*answer);
}

// A custom template as the page would send it.
inline Json custom_template(const std::string& name, const std::string& color_name_en,
                            const std::string& material = "PLA Basic") {
    return Json{{"manufacturer", "Bambu Lab"}, {"name", name},      {"color_name_en", color_name_en},
                {"color_name_de", ""},          {"color", "#FF0000"}, {"material", material},
                {"diameter", 2.85},             {"empty_weight", 200}, {"initial_weight", 750}};
}

}  // namespace trolvin::testing
