// The template commands through dispatch on a freshly initialised database
// (the embedded catalogue synchronised, the search index built), each beside
// its floor: the same statements through the SQLite C API.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "bench_inventory.h"
#include "command_table.h"
#include "template_list_item.h"

namespace trolvin::bench {

namespace {

// The statements get_custom_templates and search_custom_templates run.
const std::string kListTemplates = std::string("SELECT ") + kTemplateRowColumns +
                                   " FROM filament_variants v JOIN filament_products p ON p.id = v.product_id "
                                   "WHERE COALESCE(v.deprecated, 0) = 0 "
                                   "ORDER BY p.manufacturer, p.product_name, v.color_name_en";
const std::string kSearchCustom =
    std::string("SELECT ") + kTemplateRowColumns +
    " FROM filament_variants v JOIN filament_products p ON v.product_id = p.id "
    "WHERE v.deprecated = 0 AND (p.is_system = 0 OR v.is_customized = 1) AND "
    "( p.manufacturer LIKE ?1 OR p.product_name LIKE ?1 OR p.material LIKE ?1 OR v.variant_label LIKE ?1 "
    "OR v.color_name_en LIKE ?1 OR v.color_name_de LIKE ?1 OR v.product_code LIKE ?1 )"
    " ORDER BY p.manufacturer, p.product_name, v.color_name_en";
const std::string kSearchSystemIndexed =
    std::string("SELECT ") + kTemplateRowColumns +
    " FROM filament_search s JOIN filament_variants v ON s.variant_id = v.id "
    "JOIN filament_products p ON s.product_id = p.id WHERE s.filament_search MATCH ? AND v.deprecated = 0 "
    "ORDER BY p.manufacturer, p.product_name, v.color_name_en";

constexpr std::array<std::string_view, 3> kQueries = {"pla basic", "schwarz", "Jade*"};

// Steps a statement to its end reading every column; answers the row count.
int read_all(sqlite3* db, const std::string& sql, const std::string* parameter, std::uint64_t& checksum) {
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr) != SQLITE_OK) return -1;
    if (parameter != nullptr) {
        sqlite3_bind_text(query, 1, parameter->data(), static_cast<int>(parameter->size()), SQLITE_TRANSIENT);
    }
    int rows = 0;
    while (sqlite3_step(query) == SQLITE_ROW) {
        ++rows;
        for (int column = 0; column < sqlite3_column_count(query); ++column) {
            switch (sqlite3_column_type(query, column)) {
                case SQLITE_INTEGER: checksum += static_cast<std::uint64_t>(sqlite3_column_int64(query, column)); break;
                case SQLITE_FLOAT: checksum += static_cast<std::uint64_t>(sqlite3_column_double(query, column)); break;
                case SQLITE_TEXT: checksum += static_cast<std::uint64_t>(sqlite3_column_bytes(query, column)); break;
                default: break;
            }
        }
    }
    sqlite3_finalize(query);
    return rows;
}

sqlite3* open_raw(const BenchAppContext& app) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(app.db_path().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    return db;
}

void run_command(benchmark::State& state, std::string_view command, const std::string& args) {
    BenchAppContext& app = inventory_of(0);
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto answer = dispatch(command, args, app);
        if (!answer) {
            state.SkipWithError(answer.error().c_str());
            break;
        }
        bytes = answer->size();
        benchmark::DoNotOptimize(answer->data());
    }
    state.counters["answer_bytes"] = static_cast<double>(bytes);
}

void BM_GetCustomTemplates(benchmark::State& state) { run_command(state, "get_custom_templates", "{}"); }

void BM_GetCustomTemplatesFloor(benchmark::State& state) {
    BenchAppContext& app = inventory_of(0);
    int rows = 0;
    for (auto _ : state) {
        sqlite3* db = open_raw(app);
        std::uint64_t checksum = 0;
        rows = read_all(db, kListTemplates, nullptr, checksum);
        sqlite3_close(db);
        benchmark::DoNotOptimize(checksum);
    }
    state.counters["rows"] = rows;
}

void BM_SearchCustomTemplates(benchmark::State& state) {
    const std::string_view query = kQueries[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(std::string(query));
    run_command(state, "search_custom_templates", "{\"query\":\"" + std::string(query) + "\"}");
}

// The custom part with a LIKE pattern, then the catalogue through the index.
void BM_SearchCustomTemplatesFloor(benchmark::State& state) {
    const std::string query(kQueries[static_cast<std::size_t>(state.range(0))]);
    const std::string pattern = "%" + query + "%";
    state.SetLabel(query);
    BenchAppContext& app = inventory_of(0);
    int rows = 0;
    for (auto _ : state) {
        sqlite3* db = open_raw(app);
        std::uint64_t checksum = 0;
        rows = read_all(db, kSearchCustom, &pattern, checksum) + read_all(db, kSearchSystemIndexed, &query, checksum);
        sqlite3_close(db);
        benchmark::DoNotOptimize(checksum);
    }
    state.counters["rows"] = rows;
}

}  // namespace

BENCHMARK(BM_GetCustomTemplates)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_GetCustomTemplatesFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SearchCustomTemplates)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SearchCustomTemplatesFloor)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace trolvin::bench
