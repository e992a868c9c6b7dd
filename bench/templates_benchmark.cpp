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
#include "command_loop.h"
#include "core/catalogue/template_statements.h"
#include "raw_sqlite.h"

namespace trolvin::bench {

namespace {

constexpr std::array<std::string_view, 3> kQueries = {"pla basic", "schwarz", "Jade*"};

void BM_GetCustomTemplates(benchmark::State& state) {
    time_command(state, inventory_of(0), "get_custom_templates", "{}");
}

void BM_GetCustomTemplatesFloor(benchmark::State& state) {
    BenchAppContext& app = inventory_of(0);
    int rows = 0;
    for (auto _ : state) {
        sqlite3* db = open_raw(app);
        std::uint64_t checksum = 0;
        rows = read_all(db, kListTemplatesSql.c_str(), nullptr, checksum);
        sqlite3_close(db);
        benchmark::DoNotOptimize(checksum);
    }
    state.counters["rows"] = rows;
}

void BM_SearchCustomTemplates(benchmark::State& state) {
    const std::string_view query = kQueries[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(std::string(query));
    time_command(state, inventory_of(0), "search_custom_templates", "{\"query\":\"" + std::string(query) + "\"}");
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
        rows = read_all(db, kSearchCustomSql.c_str(), &pattern, checksum) +
               read_all(db, kSearchSystemIndexedSql.c_str(), &query, checksum);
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
