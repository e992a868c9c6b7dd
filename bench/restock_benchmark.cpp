// get_restock_list through dispatch beside its floor: the same query through
// the SQLite C API on a fresh connection, without the command table or JSON.
// Every filament of the 10,000 spools has a minimum it does not reach, so the
// list is as long as it gets.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>

#include "bench_failure.h"
#include "bench_app_context.h"
#include "command_loop.h"
#include "core/inventory/filament_key.h"
#include "core/inventory/restock.h"
#include "raw_sqlite.h"
#include "spool_seeding.h"

namespace trolvin::bench {

namespace {

constexpr int kSpools = 10000;

constexpr auto kMinimumForEveryFilament = sql_text([](SqlBuilder& sql) {
    sql << "INSERT OR REPLACE INTO restock_minimums SELECT ";
    write_filament_key(sql);
    sql << ", 1000000, manufacturer, material, color_name_en, color_name_de, color FROM spools GROUP BY 1";
});

BenchAppContext& restock_inventory() {
    static BenchAppContext& app = []() -> BenchAppContext& {
        static BenchAppContext own;
        initialise_database(own);
        seed_spools(own.db_path(), kSpools);
        sqlite3* db = open_raw(own);
        sqlite3_exec(db, kMinimumForEveryFilament.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return own;
    }();
    return app;
}

void BM_GetRestockList(benchmark::State& state) { time_command(state, restock_inventory(), "get_restock_list", "{}"); }

void BM_GetRestockListFloor(benchmark::State& state) {
    BenchAppContext& app = restock_inventory();
    for (auto _ : state) {
        sqlite3* db = open_raw(app);
        std::uint64_t checksum = 0;
        const int rows = read_all(db, kRestockListSql, nullptr, checksum);
        sqlite3_close(db);
        if (rows <= 0) fail_benchmark("the floor listed no filament");
        state.counters["filaments"] = rows;
        benchmark::DoNotOptimize(checksum);
    }
}

}  // namespace

BENCHMARK(BM_GetRestockList)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GetRestockListFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace trolvin::bench
