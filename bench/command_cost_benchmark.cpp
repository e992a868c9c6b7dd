// The fixed cost every command pays on a tiny database (initialised, no
// spools): the relocation check and a fresh connection, then the smallest
// read. The floor opens and closes the same file through the C API.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "bench_failure.h"
#include "bench_inventory.h"
#include "command_loop.h"
#include "core/storage/data_dir.h"
#include "raw_sqlite.h"

namespace trolvin::bench {

namespace {

void BM_ConnectDb(benchmark::State& state) {
    BenchAppContext& app = inventory_of(0);
    for (auto _ : state) {
        auto db = connect_db(app);
        if (!db) fail_benchmark(db.error());
        benchmark::DoNotOptimize(db->getHandle());
    }
}

void BM_OneCommandTinyDb(benchmark::State& state) { time_command(state, inventory_of(0), "get_spools", "{}"); }

void BM_OpenCloseFloor(benchmark::State& state) {
    BenchAppContext& app = inventory_of(0);
    for (auto _ : state) {
        sqlite3* db = open_raw(app);
        sqlite3_stmt* query = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM spools", -1, &query, nullptr);
        benchmark::DoNotOptimize(sqlite3_step(query));
        sqlite3_finalize(query);
        sqlite3_close(db);
    }
}

}  // namespace

BENCHMARK(BM_ConnectDb)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_OneCommandTinyDb)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_OpenCloseFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace trolvin::bench
