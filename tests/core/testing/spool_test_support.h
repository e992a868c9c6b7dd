#pragma once

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "core/bridge/command_table.h"
#include "core/json/json_strict.h"
#include "core/storage/init_database.h"
#include "testing/test_support.h"

namespace trolvin::testing {

// A complete spool as the page sends it, every optional field filled.
inline Json sample_spool() {
    return Json{
        {"manufacturer", "Bambu Lab"},
        {"name_en", "PLA Basic"},
        {"name_de", "PLA Basis"},
        {"type", "PLA"},
        {"color", "#FF0000"},
        {"color_name_en", "Red"},
        {"color_name_de", "Rot"},
        {"color_code", "10200"},
        {"colors", Json::array({"#FF0000", "#00FF00"})},
        {"diameter", 1.75},
        {"weight_total", 1000.5},
        {"weight_empty", 250.25},
        {"weight_remaining", 730.125},
        {"location", "Regal 2 – oben"},
        {"in_stock_spools", 3},
        {"in_stock_refills", 4294967295u},
        {"price", 24.99},
        {"purchase_date", "2024-05-17"},
    };
}

// The schema of a fresh database, with the start-up's lines kept off the test log.
inline void init_schema(TestAppContext& app) {
    std::expected<void, std::string> initialised;
    capture_output([&] { initialised = init_database(app); });
    ASSERT_TRUE(initialised) << initialised.error();
}

// One call through the command table; the answer parsed back into JSON.
inline std::expected<Json, std::string> call(TestAppContext& app, std::string_view command,
                                             const Json& args = Json::object()) {
    auto answer = dispatch(command, args.dump(), app);
    if (!answer) return std::unexpected(answer.error());
    return Json::parse(*answer);
}

// The sample spool with the two stock counts given.
inline Json sample_spool_stocked(std::uint32_t spools, std::uint32_t refills) {
    Json spool = sample_spool();
    spool["in_stock_spools"] = spools;
    spool["in_stock_refills"] = refills;
    return spool;
}

// Saves through the command table and answers the stored record; a refusal fails the test.
inline Json save_ok(TestAppContext& app, Json spool) {
    auto saved = call(app, "save_spool", {{"spool", std::move(spool)}});
    EXPECT_TRUE(saved) << saved.error();
    return saved.value_or(Json());
}

inline SQLite::Database open_db(const TestAppContext& app) {
    return SQLite::Database(app.db_path().string(), SQLite::OPEN_READWRITE);
}

// Every stored row of `table` with every column, type and value, to prove that nothing changed.
inline std::vector<std::string> table_rows(const TestAppContext& app, std::string_view table) {
    SQLite::Database db = open_db(app);
    SQLite::Statement query(db, "SELECT * FROM " + std::string(table) + " ORDER BY rowid");
    std::vector<std::string> rows;
    while (query.executeStep()) {
        std::string row;
        for (int i = 0; i < query.getColumnCount(); ++i) {
            const SQLite::Column column = query.getColumn(i);
            row += std::to_string(column.getType()) + ":" + column.getString() + "|";
        }
        rows.push_back(row);
    }
    return rows;
}

inline std::vector<std::string> spools_rows(const TestAppContext& app) { return table_rows(app, "spools"); }

}  // namespace trolvin::testing
