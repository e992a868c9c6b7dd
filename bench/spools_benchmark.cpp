// The spool commands through dispatch, each beside its floor: the same SQL
// through the SQLite C API on a fresh connection, without the command table,
// the row mapping or JSON.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "bench_failure.h"
#include "bench_inventory.h"
#include "command_loop.h"
#include "core/bridge/command_table.h"
#include "core/inventory/filament_key.h"
#include "core/inventory/spool_groups_cache.h"
#include "core/inventory/spool_record.h"
#include "raw_sqlite.h"
#include "spool_seeding.h"

namespace trolvin::bench {

namespace {

// Base of the save and delete benchmarks.
constexpr int kWriteInventorySize = 1000;

// The writing benchmarks grow and shrink their inventory, so they get one of
// their own instead of the one the reading benchmarks of that size share.
BenchAppContext& write_inventory() {
    // Both objects are static: the inventory is built at the first call and outlives the lambda
    // that returns it. The benchmark library may call a benchmark function several times, and the
    // seeding is not repeated. Rows saved by one benchmark stay for the next.
    static BenchAppContext& app = []() -> BenchAppContext& {
        static BenchAppContext own;
        initialise_database(own);
        seed_spools(own.db_path(), kWriteInventorySize);
        return own;
    }();
    return app;
}

void BM_GetSpools(benchmark::State& state) {
    const int spools = static_cast<int>(state.range(0));
    time_command(state, inventory_of(spools), "get_spools", "{}");
    // Counting spools as items gives a rate per spool, comparable across the inventory sizes.
    state.SetItemsProcessed(state.iterations() * spools);
}

void BM_GetSpoolsFloor(benchmark::State& state) {
    const int spools = static_cast<int>(state.range(0));
    BenchAppContext& app = inventory_of(spools);
    for (auto _ : state) {
        sqlite3* db = open_raw(app);
        std::uint64_t checksum = 0;
        const int rows = read_all(db, SelectSpools::sql.c_str(), nullptr, checksum);
        sqlite3_close(db);
        if (rows != spools) fail_benchmark("the floor read a different number of rows");
        benchmark::DoNotOptimize(checksum);
    }
    state.SetItemsProcessed(state.iterations() * spools);
}

void BM_SaveSpool(benchmark::State& state) {
    BenchAppContext& app = write_inventory();
    int n = kWriteInventorySize;
    for (auto _ : state) {
        auto saved = dispatch("save_spool", save_spool_args(n++), app);
        if (!saved) fail_benchmark(saved.error());
    }
}

void BM_SaveSpoolFloor(benchmark::State& state) {
    BenchAppContext& app = write_inventory();
    int n = kWriteInventorySize;
    for (auto _ : state) {
        sqlite3* db = open_raw(app);
        // Preparing the insert and building the record are timed here as well.
        benchmark::DoNotOptimize(insert_spool_row(db, n++));
        sqlite3_close(db);
    }
}

// Each deletion removes a row added while the clock was stopped.
void BM_DeleteSpool(benchmark::State& state) {
    BenchAppContext& app = write_inventory();
    sqlite3* feeder = open_raw(app);
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::int64_t id = insert_spool_row(feeder, n++);
        const std::string args = "{\"id\":" + std::to_string(id) + "}";
        state.ResumeTiming();
        if (auto deleted = dispatch("delete_spool", args, app); !deleted) fail_benchmark(deleted.error());
    }
    sqlite3_close(feeder);
}

void BM_DeleteSpoolFloor(benchmark::State& state) {
    BenchAppContext& app = write_inventory();
    sqlite3* feeder = open_raw(app);
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::int64_t id = insert_spool_row(feeder, n++);
        state.ResumeTiming();
        sqlite3* db = open_raw(app);
        sqlite3_stmt* remove = nullptr;
        sqlite3_prepare_v2(db, DeleteSpool::sql.c_str(), -1, &remove, nullptr);
        sqlite3_bind_int64(remove, 1, id);
        if (sqlite3_step(remove) != SQLITE_DONE || sqlite3_changes(db) != 1) fail_benchmark("floor delete failed");
        sqlite3_finalize(remove);
        sqlite3_close(db);
    }
    sqlite3_close(feeder);
}

// The grouped material window at one scroll position after another, by maker:
// range(1) 0 reads the database again at every question (as after a change,
// and as each `trolvin call` does), 1 keeps the groups between questions as
// the window's process does.
void BM_GetSpoolRowsGrouped(benchmark::State& state) {
    const int spools = static_cast<int>(state.range(0));
    const bool kept = state.range(1) != 0;
    BenchAppContext& app = inventory_of(spools);
    forget_spool_groups();
    std::uint64_t offset = 0;
    for (auto _ : state) {
        if (!kept) forget_spool_groups();
        const std::string args = fmt::format(
            R"({{"sort": {{"key": "manufacturer", "direction": "asc"}}, "grouped": true, "offset": {}, "limit": 180}})",
            offset);
        offset = (offset + 60) % 120;
        auto answer = dispatch("get_spool_rows", args, app);
        if (!answer) fail_benchmark(answer.error());
        benchmark::DoNotOptimize(answer);
    }
    forget_spool_groups();
    state.SetItemsProcessed(state.iterations() * spools);
}

// Its floor: SQLite groups every spool by the filament key on a fresh
// connection, without the page's order, the sums or JSON.
void BM_GetSpoolRowsGroupedFloor(benchmark::State& state) {
    const int spools = static_cast<int>(state.range(0));
    BenchAppContext& app = inventory_of(spools);
    static const std::string sql =
        "SELECT " + std::string(sql_text([](SqlBuilder& q) { write_filament_key(q); }).view()) +
        " AS gkey, count(*) FROM spools GROUP BY gkey";
    for (auto _ : state) {
        sqlite3* db = open_raw(app);
        std::uint64_t checksum = 0;
        const int groups = read_all(db, sql.c_str(), nullptr, checksum);
        sqlite3_close(db);
        if (groups == 0) fail_benchmark("the floor found no groups");
        benchmark::DoNotOptimize(checksum);
    }
    state.SetItemsProcessed(state.iterations() * spools);
}

}  // namespace

BENCHMARK(BM_GetSpools)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GetSpoolsFloor)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GetSpoolRowsGrouped)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GetSpoolRowsGroupedFloor)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveSpool)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SaveSpoolFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DeleteSpool)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DeleteSpoolFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace trolvin::bench
